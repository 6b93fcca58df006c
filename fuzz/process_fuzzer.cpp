// process over arbitrary settings and frames up to 64 x 64, through a host
// that checks every call: nothing fetched or stored outside the frame, every
// row stored, no more host calls than a frame of that size can need, the
// input lines and the instance left as they were, and exactly the calls of
// the renderer written from its formulas.
#include <cstring>
#include <string>

#include <hostkit/frame_host.h>
#include "fuzz_failure.h"
#include <tests/support/settings_mirror.h>
#include "linked_module.h"
#include "process_input.h"
#include <tests/support/reference_renderer.h>

namespace {

// At most three fetches and width stores for every plain or band row, plus
// two blends of six fetches and width stores for every line row.
uint64_t callBudget(int32_t width, int32_t height) {
  if (height <= 0) return 1;
  const uint64_t stored = width > 0 ? static_cast<uint64_t>(width) : 0;
  return static_cast<uint64_t>(height) * (15 + 3 * stored);
}

bool samePixels(const PlanarImage& a, const PlanarImage& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

std::string describe(const ProcessInput& input) {
  const Settings& s = input.settings;
  char text[200];
  std::snprintf(text, sizeof text, "frame %d x %d, step %d, mode %d, thickness %d, dark %a, boost %a", input.width,
                input.height, s.stepSize, s.softenMode, s.thickness, s.darkFactor, s.boostFactor);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ProcessInput input;
  if (!decodeProcessInput(data, size, input)) return 0;
  const Settings& settings = input.settings;
  const PlanarImage image = frameOf(input);
  const PlanarImage untouched = image;

  const FilterApi& api = linkedFilterApi();
  ScopedInstance instance(api);
  putInstanceRecord(instance.get(), settings);
  FrameHost module(image, input.width, input.height);
  module.recordTrace(true);
  module.limitCalls(callBudget(input.width, input.height));
  module.run(api, instance.get());

  const std::string frame = describe(input);
  const FrameVerdict& verdict = module.verdict();
  FUZZ_CHECK(verdict.outsideCalls == 0, "%s; %s", verdict.firstOutsideText().c_str(), frame.c_str());
  FUZZ_CHECK(verdict.unwrittenRows == 0, "row %d never stored; %s", verdict.firstUnwrittenRow, frame.c_str());
  FUZZ_CHECK(samePixels(image, untouched), "the input frame changed; %s", frame.c_str());
  FUZZ_CHECK(sameBits(instanceRecordOf(instance.get()), settings), "the instance changed; %s", frame.c_str());

  FrameHost model(image, input.width, input.height);
  model.recordTrace(true);
  model.run(referenceProcessFor(settings), nullptr);
  const std::vector<HostCall>& made = module.trace();
  const std::vector<HostCall>& expected = model.trace();
  for (size_t i = 0; i < made.size() && i < expected.size(); ++i)
    FUZZ_CHECK(made[i] == expected[i], "call %zu is %s, expected %s; %s", i, made[i].describe().c_str(),
               expected[i].describe().c_str(), frame.c_str());
  FUZZ_CHECK(made.size() == expected.size(), "%zu host calls, expected %zu; %s", made.size(), expected.size(),
             frame.c_str());
  return 0;
}
