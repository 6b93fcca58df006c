// The module's instance record as the harnesses see it: the five settings
// in the module's field order, and ways to put them into an instance or read
// them out bit for bit, for values no record text carries (NaN payloads,
// the last bits of a product). The tests, the fuzz targets and the
// benchmarks share this one mirror.
#pragma once

#include <cstdint>
#include <cstdlib>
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

// The settings a record text names: five numbers separated by spaces, the
// integers in decimal, the reals as decimal texts read to the nearest double
// ("1e+999" an infinity). Fields the text lacks keep their defaults.
inline Settings settingsOfText(const char* text) {
  Settings settings;
  char* end = nullptr;
  int32_t* const integers[3] = {&settings.stepSize, &settings.softenMode, &settings.thickness};
  for (int32_t* field : integers) {
    const long long value = std::strtoll(text, &end, 10);
    if (end == text) return settings;
    *field = static_cast<int32_t>(value);
    text = end;
  }
  for (double* field : {&settings.darkFactor, &settings.boostFactor}) {
    const double value = std::strtod(text, &end);
    if (end == text) return settings;
    *field = value;
    text = end;
  }
  return settings;
}

// before, with the fields a known load sets: each a text as save writes it,
// or null for a field the load leaves.
inline Settings withLoadedFields(Settings before, const char* const fields[5]) {
  char* end = nullptr;
  int32_t* const integers[3] = {&before.stepSize, &before.softenMode, &before.thickness};
  for (int i = 0; i < 3; ++i)
    if (fields[i] != nullptr) *integers[i] = static_cast<int32_t>(std::strtoll(fields[i], &end, 10));
  if (fields[3] != nullptr) before.darkFactor = std::strtod(fields[3], &end);
  if (fields[4] != nullptr) before.boostFactor = std::strtod(fields[4], &end);
  return before;
}
