#include "configured_instance.h"

#include <hostkit/scene_record.h>
#include <stripehost/image/settings_file.h>

namespace {

bool loadSettings(const FilterApi& api, FilterInstance instance, const std::string& path, std::string& error) {
  switch (loadSettingsFile(api, instance, path, error)) {
    case SettingsFileRead::Loaded: return true;
    case SettingsFileRead::Missing: error = path + ": no such settings file"; return false;
    case SettingsFileRead::Failed: error = path + ": " + error; return false;
  }
  return false;
}

// The values go through the module's own panel, so its rules and messages
// apply as they do for a person.
bool enterPanelValues(const FilterModule& module, FilterInstance instance, HostSession& session,
                      const ScriptedPanel& panel, std::string& error) {
  switch (session.editSettings(module.module(), instance, error)) {
    case PanelOutcome::Accepted: break;
    case PanelOutcome::Cancelled: error = "the options panel was cancelled"; return false;
    case PanelOutcome::Failed: return false;
  }
  if (panel.problems().empty()) return true;
  error = "the options panel did not take every value: " + panel.problems().front();
  return false;
}

}  // namespace

bool configureInstance(const FilterModule& module, FilterInstance instance, HostSession& session,
                       const ScriptedPanel& panel, const std::string& settingsPath, const PanelOptions& values,
                       std::string& error) {
  if (!settingsPath.empty() && !loadSettings(module.api(), instance, settingsPath, error)) return false;
  return !values.any() || enterPanelValues(module, instance, session, panel, error);
}
