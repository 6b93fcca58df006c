// The options panel: activation of the "ImageFilterInterface" server.
#pragma once

#include <cstdint>

#include "../host/host_services.h"

// Shows the panel for the LineSettings instance passed as local and writes
// the accepted values back. Returns an Activate* code.
extern "C" int32_t activatePanel(int32_t version, LookupService lookup, void* local,
                                 void* serverData) noexcept;
