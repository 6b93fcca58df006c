#include "frame_filter.h"

#include "lean_frame_host.h"

bool filterFrame(const FilterApi& api, FilterInstance instance, const PlanarImage& input, PlanarImage& output,
                 std::string& error, RowGate* arriving) {
  LeanFrameHost frame(input, arriving);
  frame.run(api, instance);
  if (arriving != nullptr && input.height > 0) arriving->waitFor(input.height - 1);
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
  output.alpha = input.alpha;  // the filter never sees alpha: it passes through
  return true;
}
