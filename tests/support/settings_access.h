// Puts a case's settings into an instance and reads them back, as a host
// does: through the settings record that load reads and save writes.
#pragma once

#include <cstdint>
#include <string>

#include <hostkit/filter_api.h>

#include "settings_mirror.h"

// The record text that loads back as exactly these settings, reals bit for
// bit; a NaN, which no text reads as, is written "0".
std::string exactRecordText(const Settings& settings);

// Loads exactRecordText(settings) into the instance; the running test fails
// when that text does not fit the record. A NaN factor is then put into the
// instance record directly.
void configure(FilterInstance instance, const Settings& settings);

// What the instance saves, read back: the reals to six significant digits,
// a NaN as 0. The running test fails when the saved text does not read as
// five numbers.
Settings settingsOf(FilterInstance instance);
