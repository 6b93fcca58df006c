/*
 * Runs an image through the module in a FrameHost of its own and hands back the output. filtered
 * returns it whatever the host observed, while filteredKeepingTheRules has the host's verdict
 * judged first, so its caller gets no image from a frame that broke the rules. columnValues and
 * sameColour reduce images to what a check compares.
 */
#include "check_frames.h"

#include "check.h"

std::vector<int> columnValues(const PlanarImage& image, int channel) {
  std::vector<int> values;
  for (int32_t y = 0; y < image.height; ++y) values.push_back(image.channel(channel)[image.index(0, y)]);
  return values;
}

bool sameColour(const PlanarImage& a, const PlanarImage& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

PlanarImage filtered(const FilterApi& api, FilterInstance instance, const PlanarImage& image) {
  FrameHost frame(image);
  frame.run(api, instance);
  return frame.output();
}

PlanarImage filteredKeepingTheRules(const FilterApi& api, FilterInstance instance, const PlanarImage& image,
                                    const std::string& what) {
  FrameHost frame(image);
  frame.run(api, instance);
  expectFrameKeptTheRules(frame, what);
  return frame.output();
}

void expectFrameKeptTheRules(const FrameHost& frame, const std::string& what) {
  const FrameVerdict& verdict = frame.verdict();
  // Calls outside the frame are reported ahead of unstored rows. Only one finding can be thrown,
  // so a frame with both faults shows this one.
  if (verdict.outsideCalls != 0)
    failCheck(what, "fetchLine and storePixel inside the frame, channels 32 to 34 only",
              std::to_string(verdict.outsideCalls) + " calls outside, the first: " + verdict.firstOutsideText(),
              "fetch rows 0 to height - 1 and store columns 0 to width - 1 only; skip or clamp what would reach "
              "past an edge");
  if (verdict.unwrittenRows != 0)
    failCheck(what, "every row stored at least once",
              std::to_string(verdict.unwrittenRows) + " rows never stored, the first: row " +
                  std::to_string(verdict.firstUnwrittenRow),
              "store every row of the frame, band or not");
}
