/*
 * Renders an image through the module with a short-lived instance and returns the frame host,
 * whose result outlives it; a second helper extracts the leftmost red values.
 */
#include "frames.h"

#include "module_under_test.h"

FrameHost renderWithModule(const PlanarImage& image, const Settings& settings, bool trace) {
  ScopedInstance instance(filterApi());
  configure(instance.get(), settings);
  FrameHost frame(image);
  frame.recordTrace(trace);
  frame.run(filterApi(), instance.get());
  return frame;
}

std::vector<int> redColumn(const PlanarImage& image) {
  std::vector<int> values;
  for (int32_t y = 0; y < image.height; ++y) values.push_back(image.red[image.index(0, y)]);
  return values;
}
