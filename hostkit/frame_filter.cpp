#include "frame_filter.h"

namespace {

bool runToTheLastRow(LeanFrameHost& frame, const FilterApi& api, FilterInstance instance, const PlanarImage& input,
                     std::string& error, RowGate* arriving) {
  frame.run(api, instance);
  if (arriving != nullptr && input.height > 0) arriving->waitFor(input.height - 1);
  if (frame.verdict().kept()) return true;
  error = frame.verdict().problem();
  return false;
}

}  // namespace

bool filterFrame(const FilterApi& api, FilterInstance instance, const PlanarImage& input, PlanarImage& output,
                 std::string& error, RowGate* arriving) {
  LeanFrameHost frame(input, arriving);
  if (!runToTheLastRow(frame, api, instance, input, error, arriving)) return false;
  output = frame.takeOutput();
  output.alpha = input.alpha;  // the filter never sees alpha: it passes through
  return true;
}

bool filterFrame(LeanFrameHost& host, const FilterApi& api, FilterInstance instance, const PlanarImage& input,
                 std::string& error, RowGate* arriving) {
  host.layout().attach(input, arriving);
  return runToTheLastRow(host, api, instance, input, error, arriving);
}

bool filterInPlace(InterleavedFrameHost& host, const FilterApi& api, FilterInstance instance, uint8_t* frame,
                   std::string& error) {
  host.layout().attach(frame);
  host.run(api, instance);
  if (host.verdict().kept()) return true;
  error = host.verdict().problem();
  return false;
}
