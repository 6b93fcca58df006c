/*
 * Holds one loaded module and one instance of it, and changes that instance's settings from a file
 * or through the module's own panel. open() must succeed before the other calls that touch the
 * module, since they dereference the pointers it fills. openConfigured runs the steps in order and
 * stops at the first failure, which it prints from the shared error string.
 */
#include "module_session.h"

#include <facts/module_facts.h>
#include <stripehost/module_file/module_file.h>
#include <stripehost/module_file/regular_file.h>

#include <cstdio>

#include "settings_description.h"

ModuleSession::ModuleSession(const char* command, PanelPresenter& presenter)
    : command_(command), host_(presenter, kModuleName) {}

bool ModuleSession::open(const std::string& modulePath, std::string& error) {
  if (std::string refusal = notAModuleFile(modulePath); !refusal.empty()) return error = std::move(refusal), false;
  // Tested before loading, so that a Windows DLL is refused with its machine named instead of a
  // loader's error.
  if (const std::string machine = windowsModuleMachine(modulePath); !machine.empty()) {
    error = modulePath + " is a Windows DLL (" + machine + "); stripehost " + command_ +
            " loads modules built for this machine (stripehost check and info run a Windows DLL under wine)";
    return false;
  }
  module_ = FilterModule::open(modulePath, kServerName, host_.lookup(), error);
  if (!module_) return false;
  // A failure here leaves module_ set but instance_ null, so only a true result makes instance()
  // usable.
  instance_ = module_->makeInstance(error);
  return instance_ != nullptr;
}

SettingsFileRead ModuleSession::loadSettings(const std::string& path, std::string& error) {
  return loadSettingsFile(api(), instance(), path, error);
}

PanelOutcome ModuleSession::editSettings(std::string& error) { return host_.editSettings(*module_, instance(), error); }

// The panel is answered by the presenter given to the constructor; answers is only read
// afterwards, for the problems it noted.
bool ModuleSession::enterValues(const ScriptedPanel& answers, std::string& error) {
  switch (editSettings(error)) {
    case PanelOutcome::Accepted:
      break;
    case PanelOutcome::Cancelled:
      error = "the options panel was cancelled";
      return false;
    case PanelOutcome::Failed:
      return false;
  }
  if (answers.problems().empty()) return true;
  // Only the first problem is told. The panel was already accepted by now, and nothing here puts
  // the earlier settings back.
  error = "the options panel did not take every value: " + answers.problems().front();
  return false;
}

SceneRecord ModuleSession::savedSettings() const { return SceneRecord(saveSettingsRecord(api(), instance())); }

void ModuleSession::sayWhenNoBands() const {
  if (errorsOnly_) return;
  if (const std::string why = whyNoBands(savedSettings().bytes()); !why.empty())
    std::fprintf(stderr, "stripehost %s: these settings draw no bands: %s\n", command_, why.c_str());
}

bool openConfigured(ModuleSession& session, const std::string& modulePath, const std::string& settingsPath,
                    const PanelValues& values, const ScriptedPanel& answers) {
  std::string error;
  bool ready = session.open(modulePath, error);
  if (ready && !settingsPath.empty()) {
    switch (session.loadSettings(settingsPath, error)) {
      case SettingsFileRead::Loaded:
        break;
      case SettingsFileRead::Missing:
        error = settingsPath + ": no such settings file";
        ready = false;
        break;
      case SettingsFileRead::Failed:
        error = settingsPath + ": " + error;
        ready = false;
        break;
    }
  }
  // Typed values come after the file, so they change the settings it loaded. With no value given
  // the panel is never shown.
  if (ready && values.any()) ready = session.enterValues(answers, error);
  if (!ready) {
    std::fprintf(stderr, "stripehost %s: %s\n", session.command(), error.c_str());
    return false;
  }
  session.sayWhenNoBands();
  return true;
}
