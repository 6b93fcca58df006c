// The server list: two entries in order, then the all-null end.
#include <cstring>

#include <facts/module_facts.h>

#include "catalogue.h"

namespace {

// The order matters: twoServersInOrder compares entry i of the module's list with element i here.
const char* const kClasses[] = {CLASS_IMAGE_FILTER, CLASS_IMAGE_FILTER_PANEL};

// A null on either side counts as different, two nulls included, so a missing name is reported and
// never reaches strcmp.
bool sameText(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

// Reads the list by index, the two expected entries and then the one after them, without searching
// for the end first.
void twoServersInOrder(CheckContext& context) {
  const ServerEntry* servers = context.module().record().servers;
  const std::string hint = std::string("list the ") + kClasses[0] + ", then the " + kClasses[1] + ", both named " +
                           kServerName + ", then an entry of three nulls";
  for (size_t i = 0; i < std::size(kClasses); ++i) {
    context.run("entry " + std::to_string(i + 1), [&] {
      const ServerEntry& entry = servers[i];
      if (!sameText(entry.className, kClasses[i])) failCheck("class", quoted(kClasses[i]), quoted(entry.className), hint);
      if (!sameText(entry.serverName, kServerName))
        failCheck("name", quoted(kServerName), quoted(entry.serverName), hint);
      if (entry.activate == nullptr) failCheck("activation", "a function", "null", hint);
    });
  }
  context.run("entry " + std::to_string(std::size(kClasses) + 1), [&] {
    // With two classes this is servers[2], reported as entry 3; all three of its pointers must be
    // null to end the list.
    const ServerEntry& end = servers[std::size(kClasses)];
    if (end.className != nullptr || end.serverName != nullptr || end.activate != nullptr)
      failCheck("", "the all-null end of the list",
                "class " + quoted(end.className) + ", name " + quoted(end.serverName) +
                    (end.activate != nullptr ? ", an activation" : ", no activation"),
                hint);
  });
}

// Tests the lookup from both sides: near misses must find nothing, the exact names must find a
// server.
void onlyExactNamesFound(CheckContext& context) {
  const LoadedModule& module = context.module();
  const std::string name = kServerName;
  // The names are altered by one added or dropped character, or emptied, so a comparison that
  // stops at the shorter text would wrongly find a server.
  const std::pair<std::string, std::string> lookups[] = {
      {"ImageFilter", name},          {"ImageFilterHandlerX", name},
      {"imagefilterhandler", name},   {"ImageSaver", name},
      {kClasses[0], name + " "},      {kClasses[0], name + "2"},
      {kClasses[0], name.substr(0, name.size() - 1)},
      {kClasses[1], name + "X"},      {kClasses[1], ""},
  };
  for (const auto& lookup : lookups)
    context.run("looking up class " + quoted(lookup.first) + " named " + quoted(lookup.second), [&] {
      if (module.findServer(lookup.first.c_str(), lookup.second.c_str()) != nullptr)
        failCheck("", "no server", "a server", "name the servers exactly, NUL-terminated, and list no others");
    });
  // Without this loop a list in which nothing can be found would pass.
  for (const char* className : kClasses)
    context.run(std::string("looking up class ") + quoted(className), [&] {
      if (module.findServer(className, kServerName) == nullptr)
        failCheck("", "a server", "none", "see servers-two-in-order");
    });
}

}  // namespace

// The id servers-two-in-order is quoted in the hint above and in runPanel's; rename them together.
std::vector<Check> serverChecks() {
  return {
      {"servers-two-in-order", "servers",
       "two servers named Qel_Stripewash, filter first, ended by the all-null entry", twoServersInOrder},
      {"servers-exact-names-only", "servers", "an unknown class or a name with more or fewer characters is not found",
       onlyExactNamesFound},
  };
}
