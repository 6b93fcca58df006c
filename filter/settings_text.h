// The settings as the 64-byte text record stored in the scene.
#pragma once

#include <cstdint>

#include <abi/scene_storage.h>
#include "line_settings.h"

namespace stripewash {

// Three integers and two reals separated by single spaces, then zero bytes
// to the end of the record.
struct SettingsText {
  char bytes[SETTINGS_RECORD_BYTES];
};

// One read of the record through context, parsed into settings; returns 0.
int32_t loadSettings(LineSettings* settings, const LoadContext* context) noexcept;

// The settings written as one record through context; returns 0.
int32_t saveSettings(const LineSettings* settings, const SaveContext* context) noexcept;

}  // namespace stripewash
