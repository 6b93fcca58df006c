#include "panel_options.h"

#include <cmath>
#include <map>

#include "panel_labels.h"

namespace {

const std::map<std::string, std::string> kSoftenItems = {
    {"none", "(None)"}, {"above", "Above"}, {"below", "Below"}, {"both", "Both"}};

// A panel field takes a number a person can type: no infinity, no NaN.
const CLI::Validator kFinite(
    [](std::string& text) {
      const double value = std::strtod(text.c_str(), nullptr);
      return std::isfinite(value) ? std::string() : "not a finite number: " + text;
    },
    "NUMBER");

}  // namespace

void addPanelValueOptions(CLI::App& app, PanelOptions& values) {
  app.add_option("--thickness", values.thickness, "\"Line Thickness:\" in rows")->group("Panel values");
  app.add_option("--steps", values.steps, "\"Line Steps:\", the row period")->group("Panel values");
  app.add_option("--soften", values.soften, "\"Soften Line:\"")
      ->check(CLI::IsMember({"none", "above", "below", "both"}))
      ->group("Panel values");
  app.add_option("--darkness", values.darkness, "\"Darkness of lines %:\"")->check(kFinite)->group("Panel values");
  app.add_option("--boost", values.boost, "\"Boost brightness  %:\"")->check(kFinite)->group("Panel values");
}

void answerPanel(const PanelOptions& values, ScriptedPanel& panel) {
  if (values.thickness) panel.set(kThicknessLabel, *values.thickness);
  if (values.steps) panel.set(kStepsLabel, *values.steps);
  if (values.soften) panel.choose(kSoftenLabel, kSoftenItems.at(*values.soften));
  if (values.darkness) panel.set(kDarknessLabel, *values.darkness);
  if (values.boost) panel.set(kBoostLabel, *values.boost);
  panel.accept();
}
