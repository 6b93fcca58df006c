// How render and stream set up the instance every worker copies: the
// settings file first, then the value options typed into the module's own
// options panel.
#pragma once

#include <string>

#include <hostkit/filter_module.h>
#include <hostkit/host_session.h>
#include "panel_options.h"

// False with a message when the settings file is missing or bad, or the
// panel did not take every value.
bool configureInstance(const FilterModule& module, FilterInstance instance, HostSession& session,
                       const ScriptedPanel& panel, const std::string& settingsPath, const PanelOptions& values,
                       std::string& error);
