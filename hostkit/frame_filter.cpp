#include "frame_filter.h"

#include "lean_frame_host.h"

bool filterFrame(const FilterApi& api, FilterInstance instance, const PlanarImage& input, PlanarImage& output,
                 std::string& error) {
  LeanFrameHost frame(input);
  frame.run(api, instance);
  if (frame.violationCount() > 0) {
    error = "the module made " + std::to_string(frame.violationCount()) + " calls outside the frame, first: " +
            frame.firstViolation();
    return false;
  }
  int32_t first = 0;
  if (const size_t unwritten = frame.rowsNeverStored(first); unwritten > 0) {
    error = "the module left " + std::to_string(unwritten) + " rows unwritten, first row " + std::to_string(first);
    return false;
  }
  output = frame.takeOutput();
  return true;
}
