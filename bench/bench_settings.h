// The settings a benchmark case runs with, and how they reach an instance.
#pragma once

#include <cstdint>
#include <string>

#include "filter_api.h"

struct BenchSettings {
  int32_t stepSize = 4;
  int32_t softenMode = 3;
  int32_t thickness = 1;
  double darkFactor = 0.75;
  double boostFactor = 0.0;
};

// "both/t1/b0.2": soften mode, thickness and boost, the values a case varies.
std::string caseLabel(const BenchSettings& settings);

// Puts settings into an instance of the module.
void configure(FilterInstance instance, const BenchSettings& settings);
