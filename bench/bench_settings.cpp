#include "bench_settings.h"

#include <cstdio>

namespace {

const char* const kSoftenNames[] = {"none", "above", "below", "both"};

// Until the module reads its settings record, the instance record is
// written in the field order the module keeps.
struct InstanceRecord {
  int32_t stepSize;
  int32_t softenMode;
  int32_t thickness;
  double darkFactor;
  double boostFactor;
};

}  // namespace

std::string caseLabel(const BenchSettings& settings) {
  const bool named = settings.softenMode >= 0 && settings.softenMode <= 3;
  char label[64];
  std::snprintf(label, sizeof label, "%s/t%d/b%g", named ? kSoftenNames[settings.softenMode] : "other",
                static_cast<int>(settings.thickness), settings.boostFactor);
  return label;
}

void configure(FilterInstance instance, const BenchSettings& settings) {
  auto* record = static_cast<InstanceRecord*>(instance);
  record->stepSize = settings.stepSize;
  record->softenMode = settings.softenMode;
  record->thickness = settings.thickness;
  record->darkFactor = settings.darkFactor;
  record->boostFactor = settings.boostFactor;
}
