// The renderer's side of a frame, kept in memory: planar input lines handed
// out by fetchLine, and one storePixel call per pixel into planar output.
// Its own translation unit, so no call is inlined into a filter.
#pragma once

#include <abi/pixel_access.h>
#include <hostkit/planar_image.h>

// Access to input, storing into output (same size). One frame at a time:
// the next call redirects every access handed out before.
PixelAccess memoryFrameAccess(const PlanarImage& input, PlanarImage& output);
