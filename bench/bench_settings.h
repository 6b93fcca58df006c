// The settings a benchmark case runs with, and how they reach an instance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <hostkit/filter_api.h>
#include <tests/support/settings_mirror.h>

// Every soften mode, a band of one row and of stepSize - 1 rows, no boost
// and a boost of 20 %; the rest at the defaults. The defaults come first.
std::vector<Settings> measuredSettings();

// "both/t1/b0.2": soften mode, thickness and boost, the values a case varies.
std::string caseLabel(const Settings& settings);

// The settings record's text, "4 3 1 0.75 0.2"; the factors in the
// benchmark read back exactly from their shortest text.
std::string recordText(const Settings& settings);

// Loads the settings into an instance as the host does, from the scene's
// record. False when the instance does not save the same text back.
bool configure(const FilterApi& api, FilterInstance instance, const Settings& settings);
