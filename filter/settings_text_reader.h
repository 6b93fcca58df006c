// Reads the record's text into settings.
#pragma once

#include "line_settings.h"
#include "settings_text.h"

namespace stripewash {

// Parses the 64 bytes of record, and nothing past them, into settings:
// stepSize, softenMode, thickness, then the two factors, each number after
// one separating character of any kind. Bad text never fails: it sets
// fields as far as it reads and stops there, every field after keeping the
// value settings held. Locale-independent.
void readSettingsText(const SettingsText& record, LineSettings& settings) noexcept;

}  // namespace stripewash
