#include "options_panel.h"

// Stand-in until the panel is built.
extern "C" int32_t activatePanel(int32_t, LookupService, void*, void*) noexcept { return ActivateOk; }
