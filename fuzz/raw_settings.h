// The five settings in a fuzz input: stepSize, softenMode and thickness (4
// bytes each), darkFactor and boostFactor (8 bytes each), as raw bit
// patterns, so that any integer and any real, NaN and the infinities
// included, can arrive.
#pragma once

#include <cstddef>

#include "input_bytes.h"
#include <tests/support/settings_access.h>

inline constexpr size_t kRawSettingsBytes = 28;

Settings takeRawSettings(InputReader& reader);

void putRawSettings(InputWriter& writer, const Settings& settings);
