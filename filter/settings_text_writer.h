// Writes settings as the record's text.
#pragma once

#include "line_settings.h"
#include "settings_text.h"

namespace stripewash {

// record becomes the text of settings from its first byte, then zero bytes.
// Reals take six significant digits, rounded half up on the digits of their
// exact decimal expansion (see settings_text_writer.cpp), whatever the C
// runtime's printf does.
void writeSettingsText(const LineSettings& settings, SettingsText& record) noexcept;

}  // namespace stripewash
