// The server list: two entries in order, then the all-null end.
#include <cstring>

#include "catalogue.h"

namespace {

struct ExpectedServer {
  const char* className;
  const char* serverName;
};

const ExpectedServer kServers[] = {
    {CLASS_IMAGE_FILTER, "Qel_Stripewash"},
    {CLASS_IMAGE_FILTER_PANEL, "Qel_Stripewash"},
};

bool sameText(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

void twoServersInOrder(CheckContext& context) {
  const ServerEntry* servers = context.module().record().servers;
  const char* hint = "list the ImageFilterHandler, then the ImageFilterInterface, both named Qel_Stripewash, "
                     "then an entry of three nulls";
  for (size_t i = 0; i < std::size(kServers); ++i) {
    const ServerEntry& entry = servers[i];
    const std::string where = "entry " + std::to_string(i + 1);
    if (!sameText(entry.className, kServers[i].className))
      failCheck(where + " class", quoted(kServers[i].className), quoted(entry.className), hint);
    if (!sameText(entry.serverName, kServers[i].serverName))
      failCheck(where + " name", quoted(kServers[i].serverName), quoted(entry.serverName), hint);
    if (entry.activate == nullptr) failCheck(where + " activation", "a function", "null", hint);
  }
  const ServerEntry& end = servers[std::size(kServers)];
  if (end.className != nullptr || end.serverName != nullptr || end.activate != nullptr)
    failCheck("entry 3", "the all-null end of the list",
              "class " + quoted(end.className) + ", name " + quoted(end.serverName) +
                  (end.activate != nullptr ? ", an activation" : ", no activation"),
              hint);
}

void onlyExactNamesFound(CheckContext& context) {
  const LoadedModule& module = context.module();
  struct Lookup {
    const char* className;
    const char* serverName;
  };
  const Lookup lookups[] = {
      {"ImageFilter", "Qel_Stripewash"},          {"ImageFilterHandlerX", "Qel_Stripewash"},
      {"imagefilterhandler", "Qel_Stripewash"},   {"ImageSaver", "Qel_Stripewash"},
      {CLASS_IMAGE_FILTER, "Qel_Stripewash "},    {CLASS_IMAGE_FILTER, "Qel_Stripewash2"},
      {CLASS_IMAGE_FILTER, "Qel_Stripewas"},      {CLASS_IMAGE_FILTER_PANEL, "Qel_StripewashX"},
      {CLASS_IMAGE_FILTER_PANEL, ""},
  };
  for (const Lookup& lookup : lookups) {
    if (module.findServer(lookup.className, lookup.serverName) != nullptr)
      failCheck(std::string("looking up class ") + quoted(lookup.className) + " named " + quoted(lookup.serverName),
                "no server", "a server", "name the servers exactly, NUL-terminated, and list no others");
  }
  for (const ExpectedServer& server : kServers)
    if (module.findServer(server.className, server.serverName) == nullptr)
      failCheck(std::string("looking up class ") + quoted(server.className), "a server", "none",
                "see servers-two-in-order");
}

}  // namespace

std::vector<Check> serverChecks() {
  return {
      {"servers-two-in-order", "servers", "two servers named Qel_Stripewash, filter first, ended by the all-null entry",
       twoServersInOrder},
      {"servers-exact-names-only", "servers", "an unknown class or a name with more or fewer characters is not found",
       onlyExactNamesFound},
  };
}
