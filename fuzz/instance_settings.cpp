/*
 * Reads and writes an instance's settings through its pointer, without calling the module, and
 * compares two sets exactly.
 */
#include "instance_settings.h"

#include <cstring>

namespace {

// The instance pointer is cast to this type, so field order and types must match the module's own
// record.
struct InstanceRecord {
  int32_t stepSize;
  int32_t softenMode;
  int32_t thickness;
  double darkFactor;
  double boostFactor;
};

}  // namespace

void putSettings(FilterInstance instance, const Settings& settings) {
  auto* record = static_cast<InstanceRecord*>(instance);
  record->stepSize = settings.stepSize;
  record->softenMode = settings.softenMode;
  record->thickness = settings.thickness;
  record->darkFactor = settings.darkFactor;
  record->boostFactor = settings.boostFactor;
}

Settings heldSettings(FilterInstance instance) {
  const auto* record = static_cast<const InstanceRecord*>(instance);
  return {record->stepSize, record->softenMode, record->thickness, record->darkFactor, record->boostFactor};
}

// With memcmp a NaN equals itself only with the same payload, and 0.0 differs from -0.0, unlike
// with ==.
bool sameBits(const Settings& a, const Settings& b) {
  return a.stepSize == b.stepSize && a.softenMode == b.softenMode && a.thickness == b.thickness &&
         std::memcmp(&a.darkFactor, &b.darkFactor, sizeof a.darkFactor) == 0 &&
         std::memcmp(&a.boostFactor, &b.boostFactor, sizeof a.boostFactor) == 0;
}
