#include "panel_options.h"

#include <facts/module_facts.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "number_options.h"

void addPanelValueOptions(CLI::App& app, PanelValues& values) {
  const auto described = [](size_t control) { return std::string("\"") + kPanelLabels[control] + "\""; };
  // A panel field takes a number a person can type: a 32-bit whole number,
  // a real that is finite.
  app.add_option("--thickness", values.thickness, described(kThicknessControl) + " in rows")
      ->transform(wholeNumberIn(INT32_MIN, INT32_MAX))
      ->group("Panel values");
  app.add_option("--steps", values.steps, described(kStepsControl) + ", the row period")
      ->transform(wholeNumberIn(INT32_MIN, INT32_MAX))
      ->group("Panel values");
  app.add_option("--soften", values.soften, described(kSoftenControl))
      ->check(CLI::IsMember(std::vector<std::string>(std::begin(kSoftenWords), std::end(kSoftenWords))))
      ->group("Panel values");
  app.add_option("--darkness", values.darkness, described(kDarknessControl))
      ->transform(finiteRealNumber())
      ->group("Panel values");
  app.add_option("--boost", values.boost, described(kBoostControl))
      ->transform(finiteRealNumber())
      ->group("Panel values");
}
