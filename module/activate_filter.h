// Activation of the "ImageFilterHandler" server.
#pragma once

#include <cstdint>

#include <abi/host_services.h>

namespace stripewash {

// Fills the FilterHandlerTable passed as local with the eight operations when
// version is HOST_INTERFACE_VERSION; otherwise leaves it untouched and
// returns ActivateBadVersion. Never calls lookup.
extern "C" int32_t activateFilter(int32_t version, LookupService lookup, void* local,
                                  void* serverData) noexcept;

}  // namespace stripewash
