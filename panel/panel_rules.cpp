#include "panel_rules.h"

namespace stripewash {

// Each formula keeps its order of operations (product, then difference, or
// the other way round): that order decides the last bit of a factor.
PanelValues shownValues(const LineSettings& settings) noexcept {
  PanelValues values;
  values.thickness = settings.thickness;
  values.stepSize = settings.stepSize;
  values.softenMode = settings.softenMode;
  values.darkness = 100.0 - settings.darkFactor * 100.0;
  values.boost = settings.boostFactor * 100.0;
  return values;
}

bool capDarkness(PanelValues& values) noexcept {
  if (!(values.darkness > 100.0)) return false;
  values.darkness = 100.0;
  return true;
}

bool fitThickness(PanelValues& values) noexcept {
  if (values.thickness < values.stepSize) return false;
  values.thickness = values.stepSize / 2;
  return true;
}

LineSettings acceptedSettings(const PanelValues& values) noexcept {
  LineSettings settings;
  settings.thickness = values.thickness;
  settings.stepSize = values.stepSize;
  settings.softenMode = values.softenMode;
  settings.darkFactor = (100.0 - values.darkness) * 0.01;
  settings.boostFactor = values.boost * 0.01;
  return settings;
}

}  // namespace stripewash
