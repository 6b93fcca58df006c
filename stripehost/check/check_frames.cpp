#include "check_frames.h"

#include "check.h"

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
