// stripehost info: what a host learns from the module file.
#include <cstdio>

#include "command_line.h"
#include <hostkit/filter_module.h>
#include <hostkit/host_session.h>
#include <hostkit/scripted_panel.h>
#include <hostkit/scene_record.h>

namespace {

const char* orNull(const char* text) { return text != nullptr ? text : "(null)"; }

}  // namespace

int runInfo(const CommandArgs& args) {
  CLI::App app("Shows the module record, its servers, the filter's description line and the text\n"
               "of its default settings record.",
               "stripehost info");
  std::string modulePath;
  addModuleOption(app, modulePath);
  if (const int exit = parseCommandLine(app, args); exit >= 0) return exit;

  ScriptedPanel noPanel;
  HostSession session(noPanel);
  std::string error;
  const auto module = FilterModule::open(modulePath, session.lookup(), error);
  if (!module) {
    std::fprintf(stderr, "stripehost info: %s\n", error.c_str());
    return 1;
  }
  const ModuleRecord& record = module->module().record();
  std::printf("module    %s\n", module->module().path().c_str());
  std::printf("record    %s: sync 0x%08x, version %u, machine 0x%x\n", MODULE_RECORD_SYMBOL,
              static_cast<unsigned>(record.sync), static_cast<unsigned>(record.version),
              static_cast<unsigned>(record.machine));
  std::printf("startup   returned %d\n", static_cast<int>(module->module().startupResult()));
  std::printf("servers\n");
  for (const ServerEntry* entry = record.servers; entry->className != nullptr; ++entry)
    std::printf("  %-22s %s\n", entry->className, orNull(entry->serverName));

  const FilterApi& api = module->api();
  std::printf("filter    \"%s\", flags %d\n", orNull(api.descriptionLine()), static_cast<int>(api.flags()));
  ScopedInstance instance(api);
  if (instance.get() == nullptr) {
    std::fprintf(stderr, "stripehost info: the module's create gave no instance\n");
    return 1;
  }
  const SceneRecord saved(saveSettingsRecord(api, instance.get()));
  std::printf("defaults  \"%s\"\n", saved.text().c_str());
  return 0;
}
