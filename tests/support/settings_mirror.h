// The module's instance record as the harnesses see it: the five settings
// in the module's field order, and ways to put them into an instance or read
// them out bit for bit, for values no record text carries (NaN payloads,
// the last bits of a product). The tests, the fuzz targets and the
// benchmarks share this one mirror.
#pragma once

#include <cstdint>
#include <cstring>

#include <hostkit/filter_api.h>

struct Settings {
  int32_t stepSize = 4;
  int32_t softenMode = 3;
  int32_t thickness = 1;
  double darkFactor = 0.75;
  double boostFactor = 0.0;
};

// The module's defaults.
inline constexpr Settings kDefaultSettings{};

// The instance record read directly.
inline Settings instanceRecordOf(FilterInstance instance) {
  Settings settings;
  std::memcpy(&settings, instance, sizeof settings);
  return settings;
}

// The instance record written directly.
inline void putInstanceRecord(FilterInstance instance, const Settings& settings) {
  std::memcpy(instance, &settings, sizeof settings);
}

// Equal field by field, the reals bit for bit.
inline bool sameBits(const Settings& a, const Settings& b) {
  return a.stepSize == b.stepSize && a.softenMode == b.softenMode && a.thickness == b.thickness &&
         std::memcmp(&a.darkFactor, &b.darkFactor, sizeof a.darkFactor) == 0 &&
         std::memcmp(&a.boostFactor, &b.boostFactor, sizeof a.boostFactor) == 0;
}
