// The options panel: activation of the "ImageFilterInterface" server.
#pragma once

#include <cstdint>

#include <abi/host_services.h>

namespace stripewash {

// Shows the panel for the LineSettings instance passed as local and writes
// the accepted values back. Returns an Activate* code.
extern "C" int32_t activatePanel(int32_t version, LookupService lookup, void* local,
                                 void* serverData) noexcept;

}  // namespace stripewash
