// One activation of the module's panel server as a host makes it, with the
// host's panel and message services and what they saw.
#pragma once

#include <string>
#include <vector>

#include "check.h"
#include <facts/known_answers.h>
#include <hostkit/panel_host.h>
#include <hostkit/scripted_panel.h>

struct PanelSetup {
  bool messages = true;  // "Info Messages" present
  bool panels = true;    // "LWPanelServices" present
  PanelFaults faults;
};

struct PanelSession {
  int32_t result = -1;
  std::vector<std::string> calls;     // the panel service's log, messages in sequence
  std::vector<std::string> messages;  // "showInfo(first, second)", ...
  std::vector<std::string> lookups;   // "Info Messages/0", ...
  int livePanels = 0;                 // panels left undestroyed
};

// Activates the panel server for instance, answered by panel.
PanelSession runPanel(CheckContext& context, FilterInstance instance, ScriptedPanel& panel,
                      const PanelSetup& setup = {});
