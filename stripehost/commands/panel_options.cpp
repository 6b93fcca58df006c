/*
 * Carries five command-line values into the module's panel in two steps. CLI11 first fills the
 * optionals while it parses, then the values are replayed into a scripted panel by label. An
 * option left out stays empty, and its control is not set.
 */
#include "panel_options.h"

#include <cstdint>
#include <map>

#include "number_options.h"
#include "panel_labels.h"

namespace {

const std::map<std::string, std::string> kSoftenItems = {
    {"none", "(None)"}, {"above", "Above"}, {"below", "Below"}, {"both", "Both"}};

}  // namespace

void addPanelValueOptions(CLI::App& app, PanelOptions& values) {
  // A panel field takes a number a person can type: a 32-bit whole number,
  // a real that is finite.
  app.add_option("--thickness", values.thickness, "\"Line Thickness:\" in rows")
      ->transform(wholeNumberIn(INT32_MIN, INT32_MAX))
      ->group("Panel values");
  app.add_option("--steps", values.steps, "\"Line Steps:\", the row period")
      ->transform(wholeNumberIn(INT32_MIN, INT32_MAX))
      ->group("Panel values");
  app.add_option("--soften", values.soften, "\"Soften Line:\"")
      ->check(CLI::IsMember({"none", "above", "below", "both"}))
      ->group("Panel values");
  app.add_option("--darkness", values.darkness, "\"Darkness of lines %:\"")->transform(finiteRealNumber())->group("Panel values");
  app.add_option("--boost", values.boost, "\"Boost brightness  %:\"")->transform(finiteRealNumber())->group("Panel values");
}

void answerPanel(const PanelOptions& values, ScriptedPanel& panel) {
  if (values.thickness) panel.set(kThicknessLabel, *values.thickness);
  if (values.steps) panel.set(kStepsLabel, *values.steps);
  // The at() call throws for a word not in the map; the IsMember check above admits the same four,
  // so a new word belongs in both places.
  if (values.soften) panel.choose(kSoftenLabel, kSoftenItems.at(*values.soften));
  if (values.darkness) panel.set(kDarknessLabel, *values.darkness);
  if (values.boost) panel.set(kBoostLabel, *values.boost);
  // Accepts even when no value was given, which leaves the controls as the panel shows them.
  panel.accept();
}
