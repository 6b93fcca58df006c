#include "settings_access.h"

#include <cstring>

// Until the module can read its settings record, cases write the instance
// record in the field order the module keeps.
namespace {

struct InstanceRecord {
  int32_t stepSize;
  int32_t softenMode;
  int32_t thickness;
  double darkFactor;
  double boostFactor;
};

}  // namespace

void configure(FilterInstance instance, const Settings& settings) {
  auto* record = static_cast<InstanceRecord*>(instance);
  record->stepSize = settings.stepSize;
  record->softenMode = settings.softenMode;
  record->thickness = settings.thickness;
  record->darkFactor = settings.darkFactor;
  record->boostFactor = settings.boostFactor;
}

Settings settingsOf(FilterInstance instance) {
  const auto* record = static_cast<const InstanceRecord*>(instance);
  return {record->stepSize, record->softenMode, record->thickness, record->darkFactor, record->boostFactor};
}
