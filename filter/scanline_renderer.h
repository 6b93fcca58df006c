// The filter's process operation: lays the band pattern over one frame.
#pragma once

#include <abi/pixel_access.h>
#include "line_settings.h"

namespace stripewash {

// Walks the frame top to bottom, fetching through access.fetchLine and
// storing every pixel through access.storePixel; keeps no image buffer and
// allocates nothing. Settings it cannot draw (stepSize or thickness below 1)
// give a frame of plain rows; blends without a plain row to take from, or
// reaching outside the frame, are skipped.
void renderFrame(const LineSettings& settings, const PixelAccess& access) noexcept;

}  // namespace stripewash
