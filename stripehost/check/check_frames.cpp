#include "check_frames.h"

#include "check.h"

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
      value = static_cast<uint8_t>(state >> 24);
    }
  return image;
}

std::vector<int> columnValues(const PlanarImage& image, int channel) {
  std::vector<int> values;
  for (int32_t y = 0; y < image.height; ++y) values.push_back(image.channel(channel)[image.index(0, y)]);
  return values;
}

void expectFrameKeptTheRules(const FrameHost& frame, const std::string& what) {
  if (frame.violationCount() != 0)
    failCheck(what, "fetchLine and storePixel inside the frame, channels 32 to 34 only",
              std::to_string(frame.violationCount()) + " calls outside, the first: " + frame.violations().front(),
              "fetch rows 0 to height - 1 and store columns 0 to width - 1 only; skip or clamp what would reach "
              "past an edge");
  const std::vector<int32_t> missing = frame.rowsNeverStored();
  if (!missing.empty())
    failCheck(what, "every row stored at least once",
              std::to_string(missing.size()) + " rows never stored, the first: row " + std::to_string(missing.front()),
              "store every row of the frame, band or not");
}
