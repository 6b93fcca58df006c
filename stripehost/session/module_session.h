// The module a command works with, opened as the renderer opens it: a
// Windows DLL refused with its machine named, the record checked, the
// filter server activated with every slot filled and one instance made;
// then, as the command asks, settings loaded from a file and values typed
// into the module's own options panel. Every command that uses a module in
// this process opens it here, so each refuses and says the same things.
// The host's services answer the thread that made the session: every call
// into the module is made there.
#pragma once

#include <hostkit/filter_module.h>
#include <hostkit/host_session.h>
#include <stripehost/image/settings_file.h>

#include <memory>
#include <string>

#include "panel_values.h"

class ModuleSession {
 public:
  // command names the session in what it says ("render"); presenter shows
  // the module's options panel.
  ModuleSession(const char* command, PanelPresenter& presenter);
  ModuleSession(const ModuleSession&) = delete;
  ModuleSession& operator=(const ModuleSession&) = delete;

  // False with the reason, which names the file.
  bool open(const std::string& modulePath, std::string& error);

  const FilterModule& module() const { return *module_; }
  const FilterApi& api() const { return module_->api(); }
  FilterInstance instance() const { return instance_->get(); }
  const MessageLog& messages() const { return host_.messages(); }
  const char* command() const { return command_; }

  // Loads the settings file into the instance through the module's load.
  SettingsFileRead loadSettings(const std::string& path, std::string& error);

  // Shows the options panel through the presenter.
  PanelOutcome editSettings(std::string& error);

  // The values answer the panel, which must be accepted and take every one;
  // false with why otherwise.
  bool enterValues(const ScriptedPanel& answers, std::string& error);

  // What the instance's settings look like saved.
  SceneRecord savedSettings() const;

  // Says once, after the module's own messages, when the instance's
  // settings draw no bands and why: lines asked for and none drawn would
  // otherwise pass unnoticed.
  void sayWhenNoBands() const;

  // Errors only (--quiet): the notes above are left unsaid.
  void sayErrorsOnly() { errorsOnly_ = true; }
  bool errorsOnly() const { return errorsOnly_; }

 private:
  const char* command_;
  bool errorsOnly_ = false;
  HostSession host_;
  std::unique_ptr<FilterModule> module_;
  std::unique_ptr<ScopedInstance> instance_;  // destroyed before the module
};

// How render and stream begin: the module opened, the settings file loaded
// (it must exist), then any value given typed into the panel. False when a
// step fails, its reason printed as "stripehost COMMAND: ...".
bool openConfigured(ModuleSession& session, const std::string& modulePath, const std::string& settingsPath,
                    const PanelValues& values, const ScriptedPanel& answers);
