/*
 * Builds small images in memory whose pixels depend only on the arguments, so equal arguments give
 * equal frames.
 */
#include "sample_frames.h"

PlanarImage greyColumn(const std::vector<int>& values) {
  PlanarImage image(1, static_cast<int32_t>(values.size()));
  for (size_t y = 0; y < values.size(); ++y)
    image.red[y] = image.green[y] = image.blue[y] = static_cast<uint8_t>(values[y]);
  return image;
}

PlanarImage noiseFrame(int32_t width, int32_t height, uint32_t seed) {
  PlanarImage image(width, height);
  uint32_t state = seed * 2654435761u + 12345u;
  for (int c = 0; c < 3; ++c)
    for (uint8_t& value : image.channel(c)) {
      state = state * 1664525u + 1013904223u;
      // The top byte is taken because the low bits of such a generator repeat after short periods.
      value = static_cast<uint8_t>(state >> 24);
    }
  return image;
}
