// The panel's five values given on the command line, in the panel's own
// units, and how they are entered into the module's options panel.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

#include <hostkit/scripted_panel.h>

struct PanelOptions {
  std::optional<int32_t> thickness;
  std::optional<int32_t> steps;
  std::optional<std::string> soften;  // none, above, below or both
  std::optional<double> darkness;     // percent
  std::optional<double> boost;        // percent

  bool any() const { return thickness || steps || soften || darkness || boost; }
};

// --steps --thickness --soften --darkness --boost.
void addPanelValueOptions(CLI::App& app, PanelOptions& values);

// Answers the panel's controls, by their labels, with the values given.
void answerPanel(const PanelOptions& values, ScriptedPanel& panel);
