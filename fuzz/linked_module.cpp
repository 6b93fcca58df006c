/*
 * Looks servers up in the module's exported list and hands out the filter server's table,
 * activated on first use. A missing server, a refused activation or an empty table slot prints a
 * message and aborts, so callers need no error path.
 */
#include "linked_module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <facts/module_facts.h>

const ServerEntry& linkedServer(const char* className) {
  for (const ServerEntry* entry = _mod_descrip.servers; entry->className != nullptr; ++entry)
    if (std::strcmp(entry->className, className) == 0 && std::strcmp(entry->serverName, kServerName) == 0)
      return *entry;
  std::fprintf(stderr, "the linked module has no %s server\n", className);
  std::abort();
}

const FilterApi& linkedFilterApi() {
  static const FilterApi api = [] {
    // Part of the static's initialisation, so startup runs once here, before the activation; later
    // calls return the stored table.
    _mod_descrip.startup();
    FilterHandlerTable table{};
    if (linkedServer(CLASS_IMAGE_FILTER).activate(HOST_INTERFACE_VERSION, nullptr, &table, nullptr) != ActivateOk) {
      std::fprintf(stderr, "the linked module refused to activate its filter server\n");
      std::abort();
    }
    const char* emptySlot = nullptr;
    const std::optional<FilterApi> api = FilterApi::of(table, emptySlot);
    if (!api) {
      std::fprintf(stderr, "the linked module's filter table has no %s operation\n", emptySlot);
      std::abort();
    }
    return *api;
  }();
  return api;
}
