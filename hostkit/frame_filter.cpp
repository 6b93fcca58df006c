/*
 * Runs process once over a frame and hands back either the result or the verdict's problem.
 */
#include "frame_filter.h"

bool filterFrame(const FilterApi& api, FilterInstance instance, const PlanarImage& input, PlanarImage& output,
                 std::string& error, RowGate* arriving) {
  LeanFrameHost frame(input, arriving);
  frame.run(api, instance);
  // process may return without having fetched the last row, so its arrival is awaited here; a
  // height of 0 has none.
  if (arriving != nullptr && input.height > 0) arriving->waitFor(input.height - 1);
  if (!frame.verdict().kept()) {
    error = frame.verdict().problem();
    return false;
  }
  // Reached only on success: after a failure the caller's output is unchanged.
  output = frame.takeOutput();
  output.alpha = input.alpha;  // the filter never sees alpha: it passes through
  return true;
}

bool filterInPlace(InterleavedFrameHost& host, const FilterApi& api, FilterInstance instance, uint8_t* frame,
                   std::string& error) {
  // The host needs its frame attached before run.
  host.layout().attach(frame);
  host.run(api, instance);
  if (host.verdict().kept()) return true;
  error = host.verdict().problem();
  return false;
}
