// How a panel fuzzer input is laid out: which services the host has and
// which faults its panel service shows, the instance's settings, and what
// the user leaves in each control.
#pragma once

#include <cstdint>
#include <vector>

#include <hostkit/panel_host.h>
#include <tests/support/settings_access.h>

struct PanelInput {
  bool messagesMissing = false;
  bool panelsMissing = false;
  bool cancels = false;
  PanelFaults faults;
  Settings instance;      // before the activation
  uint8_t answered = 0;   // bit n: the n-th control takes its answer; the others keep what they showed
  int32_t thickness = 0;  // the answers, by control
  int32_t steps = 0;
  int32_t soften = 0;
  double darkness = 0.0;
  double boost = 0.0;
};

// Flags byte, fault bytes, answered byte, settings, answers.
PanelInput decodePanelInput(const uint8_t* data, size_t size);

std::vector<uint8_t> encodePanelInput(const PanelInput& input);
