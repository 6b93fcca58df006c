// Puts a case's settings into an instance.
#pragma once

#include <cstdint>

#include "filter_api.h"

struct Settings {
  int32_t stepSize = 4;
  int32_t softenMode = 3;
  int32_t thickness = 1;
  double darkFactor = 0.75;
  double boostFactor = 0.0;
};

// The module's defaults.
inline constexpr Settings kDefaultSettings{};

void configure(FilterInstance instance, const Settings& settings);

// What the instance holds now.
Settings settingsOf(FilterInstance instance);
