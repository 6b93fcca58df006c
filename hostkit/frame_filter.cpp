#include "frame_filter.h"

#include "frame_host.h"

bool filterFrame(const FilterApi& api, FilterInstance instance, const PlanarImage& input, PlanarImage& output,
                 std::string& error) {
  FrameHost frame(input);
  frame.run(api, instance);
  if (frame.callbackFailures().count() > 0) {
    error = std::string("the host could not serve the frame: ") + frame.callbackFailures().first();
    return false;
  }
  if (frame.violationCount() > 0) {
    error = "the module made " + std::to_string(frame.violationCount()) + " calls outside the frame, first: " +
            frame.violations().front();
    return false;
  }
  const std::vector<int32_t> unwritten = frame.rowsNeverStored();
  if (!unwritten.empty()) {
    error = "the module left " + std::to_string(unwritten.size()) + " rows unwritten, first row " +
            std::to_string(unwritten.front());
    return false;
  }
  output = frame.takeOutput();
  return true;
}
