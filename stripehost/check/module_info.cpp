/*
 * Opens a module as a host would and prints what it finds, one labelled line for each fact, with
 * errors sent to stderr. Reading the file's headers is optional, and a failure there only drops
 * the file line. Opening the module and making an instance are required, and either failure
 * returns 1. Control runs from the module to its record, its filter functions and a new instance,
 * whose saved settings give the defaults line.
 */
#include "module_info.h"

#include <cstdio>

#include <facts/module_facts.h>
#include <hostkit/filter_module.h>
#include <hostkit/host_session.h>
#include <hostkit/scene_record.h>
#include <hostkit/scripted_panel.h>
#include <stripehost/module_file/module_file.h>

namespace {

// Passing null to printf's %s is undefined, so optional texts go through here.
const char* orNull(const char* text) { return text != nullptr ? text : "(null)"; }

}  // namespace

int printModuleInfo(const std::string& path, const std::string& shownPath, const char* programName) {
  ModuleFile file;
  std::string error;
  const bool described = readModuleFile(path, file, error);
  ScriptedPanel noPanel;
  HostSession session(noPanel, kModuleName);
  const auto module = FilterModule::open(path, kServerName, session.lookup(), error);
  if (!module) {
    std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
    return 1;
  }
  const ModuleRecord& record = module->module().record();
  std::printf("module    %s\n", shownPath.c_str());
  if (described) std::printf("file      %s\n", file.description.c_str());
  std::printf("record    %s: sync 0x%08x, version %u, machine 0x%x\n", MODULE_RECORD_SYMBOL,
              static_cast<unsigned>(record.sync), static_cast<unsigned>(record.version),
              static_cast<unsigned>(record.machine));
  std::printf("startup   returned %d\n", static_cast<int>(module->module().startupResult()));
  std::printf("servers\n");
  // The table has no count: an entry with a null className ends it.
  for (const ServerEntry* entry = record.servers; entry->className != nullptr; ++entry)
    std::printf("  %-22s %s\n", entry->className, orNull(entry->serverName));

  const FilterApi& api = module->api();
  std::printf("filter    \"%s\", flags %d\n", orNull(api.descriptionLine()), static_cast<int>(api.flags()));
  const auto instance = module->makeInstance(error);
  if (!instance) {
    std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
    return 1;
  }
  const SceneRecord saved(saveSettingsRecord(api, instance->get()));
  std::printf("defaults  \"%s\"\n", saved.text().c_str());
  return 0;
}
