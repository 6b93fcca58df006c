#include "settings_text.h"

// Stand-ins until the record's text form is written.
int32_t loadSettings(LineSettings*, const LoadContext*) noexcept { return 0; }

int32_t saveSettings(const LineSettings*, const SaveContext*) noexcept { return 0; }
