// The options panel's five values as a command is given them, in the
// panel's own units, and how they answer the module's own panel, so that
// its rules and messages apply as they do for a person.
#pragma once

#include <hostkit/scripted_panel.h>

#include <cstdint>
#include <optional>
#include <string>

struct PanelValues {
  std::optional<int32_t> thickness;
  std::optional<int32_t> steps;
  std::optional<std::string> soften;  // none, above, below or both
  std::optional<double> darkness;     // percent
  std::optional<double> boost;        // percent

  bool any() const { return thickness || steps || soften || darkness || boost; }
};

// The words a command line gives "Soften Line:", in the order of its items.
inline constexpr const char* kSoftenWords[] = {"none", "above", "below", "both"};

// Answers the panel's controls, by their labels, with the values given, and
// accepts it.
void answerPanel(const PanelValues& values, ScriptedPanel& panel);
