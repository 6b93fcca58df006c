// The settings a benchmark case runs with, and how they reach an instance.
#pragma once

#include <cstdint>
#include <string>

#include <hostkit/filter_api.h>

struct BenchSettings {
  int32_t stepSize = 4;
  int32_t softenMode = 3;
  int32_t thickness = 1;
  double darkFactor = 0.75;
  double boostFactor = 0.0;
};

// "both/t1/b0.2": soften mode, thickness and boost, the values a case varies.
std::string caseLabel(const BenchSettings& settings);

// The settings record's text, "4 3 1 0.75 0.2"; the factors in the
// benchmark read back exactly from their shortest text.
std::string recordText(const BenchSettings& settings);

// Loads the settings into an instance as the host does, from the scene's
// record. False when the instance does not save the same text back.
bool configure(const FilterApi& api, FilterInstance instance, const BenchSettings& settings);
