/*
 * Opens a module and brings one instance of its filter to the settings a command asked for.
 * openConfiguredFilter opens the module, creates the instance and hands both to configureInstance,
 * which loads the settings file first and then enters the panel values on top. The helpers put
 * their reason into error, and openConfiguredFilter prints it after the command's name.
 */
#include "configured_instance.h"

#include <cstdio>

#include <hostkit/scene_record.h>
#include <stripehost/image/settings_file.h>

#include "bandless_settings.h"
#include "windows_checker.h"

namespace {

bool loadSettings(const FilterApi& api, FilterInstance instance, const std::string& path, std::string& error) {
  // For Missing the message is made here; for Failed the reason already in error gets the path put
  // before it.
  switch (loadSettingsFile(api, instance, path, error)) {
    case SettingsFileRead::Loaded: return true;
    case SettingsFileRead::Missing: error = path + ": no such settings file"; return false;
    case SettingsFileRead::Failed: error = path + ": " + error; return false;
  }
  // Reached by a result that is none of the three cases, which counts as a failure.
  return false;
}

// The values go through the module's own panel, so its rules and messages
// apply as they do for a person.
bool enterPanelValues(const FilterModule& module, FilterInstance instance, HostSession& session,
                      const ScriptedPanel& panel, std::string& error) {
  // Failed returns with error as editSettings left it, while a cancelled panel gets its text here.
  switch (session.editSettings(module.module(), instance, error)) {
    case PanelOutcome::Accepted: break;
    case PanelOutcome::Cancelled: error = "the options panel was cancelled"; return false;
    case PanelOutcome::Failed: return false;
  }
  // An accepted panel may still have turned down a value, so its problems are looked at as well.
  // The first one is reported.
  if (panel.problems().empty()) return true;
  error = "the options panel did not take every value: " + panel.problems().front();
  return false;
}

}  // namespace

bool configureInstance(const FilterModule& module, FilterInstance instance, HostSession& session,
                       const ScriptedPanel& panel, const std::string& settingsPath, const PanelOptions& values,
                       std::string& error) {
  // An empty path means no settings file. If no value was given either, the panel stays closed,
  // the instance keeps what the module's create gave it, and the result is true.
  if (!settingsPath.empty() && !loadSettings(module.api(), instance, settingsPath, error)) return false;
  return !values.any() || enterPanelValues(module, instance, session, panel, error);
}

bool openConfiguredFilter(const char* command, const std::string& modulePath, HostSession& session,
                          const ScriptedPanel& panel, const std::string& settingsPath, const PanelOptions& values,
                          ConfiguredFilter& filter) {
  // Comes before FilterModule::open, so a Windows DLL is turned away without an attempt to load
  // it.
  if (refuseWindowsModule(command, modulePath)) return false;
  std::string error;
  filter.module = FilterModule::open(modulePath, session.lookup(), error);
  if (!filter.module) {
    std::fprintf(stderr, "stripehost %s: %s\n", command, error.c_str());
    return false;
  }
  const FilterApi& api = filter.module->api();
  // The instance is made through the module's api, so the module must already be open. When a
  // later step fails, both stay in filter and are released with it, the instance first.
  filter.instance = std::make_unique<ScopedInstance>(api);
  if (filter.instance->get() == nullptr) {
    std::fprintf(stderr, "stripehost %s: the module's create gave no instance\n", command);
    return false;
  }
  if (!configureInstance(*filter.module, filter.instance->get(), session, panel, settingsPath, values, error)) {
    std::fprintf(stderr, "stripehost %s: %s\n", command, error.c_str());
    return false;
  }
  // After the module's own messages, once: lines asked for and none drawn
  // would otherwise pass unnoticed.
  if (const std::string why = whyNoBands(saveSettingsRecord(api, filter.instance->get())); !why.empty())
    std::fprintf(stderr, "stripehost %s: these settings draw no bands: %s\n", command, why.c_str());
  // Settings that draw no bands earn a remark, not a failure: the caller goes on.
  return true;
}
