/*
 * Serves frames from planar memory through two plain callbacks. They find the planes in file-wide
 * variables that memoryFrameAccess sets, so it has to run before either callback, and two frames
 * cannot be in use at once.
 */
#include "memory_host.h"

#include <cstddef>

namespace {

// fetchLine and storePixel carry no context, like the renderer's.
const uint8_t* inputPlanes[3];
uint8_t* outputPlanes[3];
size_t rowLength = 0;

const uint8_t* fetchLine(int32_t channel, int32_t y) {
  // The channel codes are consecutive from ChannelRed, so the difference is the plane index, 0 to
  // 2.
  return inputPlanes[channel - ChannelRed] + static_cast<size_t>(y) * rowLength;
}

void storePixel(int32_t x, int32_t y, const uint8_t* rgb) {
  const size_t at = static_cast<size_t>(y) * rowLength + static_cast<size_t>(x);
  outputPlanes[0][at] = rgb[0];
  outputPlanes[1][at] = rgb[1];
  outputPlanes[2][at] = rgb[2];
}

}  // namespace

PixelAccess memoryFrameAccess(const PlanarImage& input, PlanarImage& output) {
  for (int c = 0; c < 3; ++c) {
    inputPlanes[c] = input.channel(c).data();
    outputPlanes[c] = output.channel(c).data();
  }
  rowLength = static_cast<size_t>(input.width);
  PixelAccess access{};
  access.width = input.width;
  access.height = input.height;
  access.fetchLine = fetchLine;
  access.storePixel = storePixel;
  return access;
}
