/*
 * Builds the grid of settings the benchmarks run and carries each one into a filter instance as
 * record text, the same text that then serves to check what the instance saves.
 */
#include "bench_settings.h"

#include <cstdio>

#include <hostkit/scene_record.h>

namespace {

const char* const kSoftenNames[] = {"none", "above", "below", "both"};

}  // namespace

std::vector<Settings> measuredSettings() {
  std::vector<Settings> all;
  const Settings defaults;
  // The nesting gives 4 * 2 * 2 = 16 cases, with boost changing fastest.
  for (int32_t mode : {3, 0, 1, 2})
    for (int32_t thickness : {1, defaults.stepSize - 1})
      for (double boost : {0.0, 0.2}) {
        Settings settings;
        settings.softenMode = mode;
        settings.thickness = thickness;
        settings.boostFactor = boost;
        all.push_back(settings);
      }
  return all;
}

std::string caseLabel(const Settings& settings) {
  // Keeps the index inside the four-entry name table.
  const bool named = settings.softenMode >= 0 && settings.softenMode <= 3;
  char label[64];
  std::snprintf(label, sizeof label, "%s/t%d/b%g", named ? kSoftenNames[settings.softenMode] : "other",
                static_cast<int>(settings.thickness), settings.boostFactor);
  return label;
}

std::string recordText(const Settings& settings) {
  char text[SETTINGS_RECORD_BYTES];
  // %g keeps six significant digits, so 0.1234567 would be written as 0.123457.
  std::snprintf(text, sizeof text, "%d %d %d %g %g", static_cast<int>(settings.stepSize),
                static_cast<int>(settings.softenMode), static_cast<int>(settings.thickness), settings.darkFactor,
                settings.boostFactor);
  return text;
}

bool configure(const FilterApi& api, FilterInstance instance, const Settings& settings) {
  const std::string text = recordText(settings);
  loadSettingsRecord(api, instance, SceneRecord(text));
  // Compares text, not values, so a differently formatted number also fails.
  return SceneRecord(saveSettingsRecord(api, instance)).text() == text;
}
