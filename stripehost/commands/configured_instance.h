// How render and stream set up the instance every worker copies: the
// settings file first, then the value options typed into the module's own
// options panel.
#pragma once

#include <memory>
#include <string>

#include <hostkit/filter_module.h>
#include <hostkit/host_session.h>
#include "panel_options.h"

// False with a message when the settings file is missing or bad, or the
// panel did not take every value.
bool configureInstance(const FilterModule& module, FilterInstance instance, HostSession& session,
                       const ScriptedPanel& panel, const std::string& settingsPath, const PanelOptions& values,
                       std::string& error);

// The module a frame command filters with, and the instance every worker
// copies.
struct ConfiguredFilter {
  std::unique_ptr<FilterModule> module;
  std::unique_ptr<ScopedInstance> instance;  // destroyed before the module
};

// Opens modulePath through session (a Windows DLL is refused), makes the
// instance and configures it as configureInstance does; after the module's
// own messages, says once when the settings draw no bands. False when a step
// fails, its reason printed as "stripehost COMMAND: ...".
bool openConfiguredFilter(const char* command, const std::string& modulePath, HostSession& session,
                          const ScriptedPanel& panel, const std::string& settingsPath, const PanelOptions& values,
                          ConfiguredFilter& filter);
