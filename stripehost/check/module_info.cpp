#include "module_info.h"

#include <cstdio>
#include <memory>

#include <facts/module_facts.h>
#include <hostkit/filter_module.h>
#include <hostkit/host_session.h>
#include <hostkit/scene_record.h>
#include <hostkit/scripted_panel.h>
#include <stripehost/module_file/module_file.h>

#include "check_report.h"

namespace {

// A list longer than this has no end where it should.
constexpr int kMostServersShown = 100;

// A module's text as a line shows it: every byte visible, a long one cut.
std::string shownText(const char* text) {
  if (text == nullptr) return "(null)";
  const std::string whole = quoted(text);
  return whole.substr(1, whole.rfind('"') - 1) + whole.substr(whole.rfind('"') + 1);
}

// A failure of the module itself, said in the words the host found.
[[noreturn]] void cannotGoOn(const std::string& error) { throw CheckFailed{"", "", error, ""}; }

void gatherModuleInfo(CheckContext& context) {
  const std::string& path = context.modulePath();
  context.run("reading the file's headers", [&] {
    ModuleFile file;
    std::string error;
    if (readModuleFile(path, file, error))
      context.note("file      " + file.description);
    else if (isWindowsModule(path))
      cannotGoOn(path + ": " + error);  // the loader's words would speak of ELF
  });
  ScriptedPanel noPanel;
  HostSession session(noPanel, kModuleName);
  std::unique_ptr<FilterModule> module;
  context.run("loading the module and activating its filter", [&] {
    std::string error;
    module = FilterModule::open(path, kServerName, session.lookup(), error);
    if (!module) cannotGoOn(error);
  });
  const ModuleRecord& record = module->module().record();
  char line[160];
  std::snprintf(line, sizeof line, "record    %s: sync 0x%08x, version %u, machine 0x%x", MODULE_RECORD_SYMBOL,
                static_cast<unsigned>(record.sync), static_cast<unsigned>(record.version),
                static_cast<unsigned>(record.machine));
  context.note(line);
  context.note("startup   returned " + std::to_string(module->module().startupResult()));
  context.note("servers");
  context.run("listing the servers", [&] {
    int shown = 0;
    for (const ServerEntry* entry = record.servers; entry->className != nullptr; ++entry) {
      if (++shown > kMostServersShown) {
        context.note("  (more than " + std::to_string(kMostServersShown) + " entries: the list has no end)");
        break;
      }
      std::snprintf(line, sizeof line, "  %-22s ", shownText(entry->className).c_str());
      context.note(line + shownText(entry->serverName));
    }
  });
  const FilterApi& api = module->api();
  context.run("calling the filter's descriptionLine and flags", [&] {
    context.note("filter    " + quoted(api.descriptionLine()) + ", flags " + std::to_string(api.flags()));
  });
  context.run("making an instance and saving its settings", [&] {
    std::string error;
    const auto instance = module->makeInstance(error);
    if (!instance) cannotGoOn(error);
    const SceneRecord saved(saveSettingsRecord(api, instance->get()));
    context.note("defaults  " + quoted(saved.text()));
  });
}

bool opened(const CheckResult& result) {
  for (const std::string& note : result.notes)
    if (note.rfind("record ", 0) == 0) return true;
  return false;
}

}  // namespace

const Check& moduleInfoCheck() {
  static const Check check{"module-info", "info", "what stripehost info shows of the module", gatherModuleInfo};
  return check;
}

int printModuleInfo(const std::string& path, const std::string& shownPath, const char* programName,
                    const CheckProgram& program) {
  const CheckOptions options;
  const CheckResult result =
      runIsolated(moduleInfoCheck(), path, kInfoTimeLimitSeconds, options.memoryLimitBytes, program);
  const bool whole = result.status == CheckResult::Passed || result.status == CheckResult::Warning;
  if (whole || opened(result)) {
    std::printf("module    %s\n", shownPath.c_str());
    for (const std::string& note : result.notes) std::printf("%s\n", note.c_str());
    std::fflush(stdout);
  }
  if (whole) return 0;
  // The host's own words when the module could not be used; else what
  // became of the process.
  if (result.status == CheckResult::Failed && result.expected.empty())
    std::fprintf(stderr, "%s: %s\n", programName, result.came.c_str());
  else
    std::fprintf(stderr, "%s: %s: %s\n", programName, shownPath.c_str(), findingOf(result).c_str());
  return 1;
}
