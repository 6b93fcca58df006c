/*
 * Runs the module, the literal renderer and the floor on the same input and compares what they do.
 * Host-call traces come first, on a small frame, where a mismatch can be named by its call index;
 * then the module's and the literal renderer's outputs are compared on the caller's frame. The
 * first difference ends the check and is left as text in difference.
 */
#include "reference_check.h"

#include <vector>

#include <hostkit/frame_host.h>
#include "literal_renderer.h"
#include "memory_host.h"
#include "pass_through.h"
#include "scene_frame.h"

namespace {

std::vector<HostCall> traceOf(ProcessOperation process, FilterInstance instance, const PlanarImage& frame) {
  FrameHost host(frame);
  host.recordTrace(true);
  host.run(process, instance);
  return host.trace();
}

// With withValues false the values of a call are ignored and kind, a and y must still agree: the
// floor does no arithmetic, so its stored values may differ.
bool sameCall(const HostCall& a, const HostCall& b, bool withValues) {
  return withValues ? a == b : a.kind == b.kind && a.a == b.a && a.y == b.y;
}

bool sameTrace(const std::vector<HostCall>& module, const std::vector<HostCall>& other, bool withValues,
               const char* who, std::string& difference) {
  // This loop covers just the common prefix. A trace of 10 calls that matches the start of one
  // with 12 passes it and is caught by the size comparison below.
  for (size_t i = 0; i < module.size() && i < other.size(); ++i)
    if (!sameCall(module[i], other[i], withValues)) {
      difference = std::string(who) + " call " + std::to_string(i) + " is " + other[i].describe() +
                   ", the module's " + module[i].describe();
      return false;
    }
  if (module.size() == other.size()) return true;
  difference = std::string(who) + " makes " + std::to_string(other.size()) + " host calls, the module " +
               std::to_string(module.size());
  return false;
}

PlanarImage processedWith(ProcessOperation process, FilterInstance instance,
                          const PlanarImage& frame) {
  PlanarImage output(frame.width, frame.height);
  const PixelAccess access = memoryFrameAccess(frame, output);
  process(instance, &access);
  return output;
}

}  // namespace

bool referencesMatchModule(const FilterApi& module, FilterInstance instance, const Settings& settings,
                           const PlanarImage& frame, std::string& difference) {
  // The literal renderer and the floor take the Settings object itself as their instance. The
  // module's instance is its own, so the caller must already have given it the same settings.
  auto* const asInstance = const_cast<Settings*>(&settings);
  // Odd sizes: the last rows fall inside a band, and no row count divides.
  const PlanarImage small = renderedScene(67, 29);
  const std::vector<HostCall> expected = traceOf(module.table().process, instance, small);
  if (!sameTrace(expected, traceOf(literalProcess, asInstance, small), true, "the literal renderer's", difference))
    return false;
  if (!sameTrace(expected, traceOf(passThroughProcess, asInstance, small), false, "the floor's", difference))
    return false;

  const PlanarImage fromModule = processedWith(module.table().process, instance, frame);
  const PlanarImage fromLiteral = processedWith(literalProcess, asInstance, frame);
  for (int c = 0; c < 3; ++c)
    if (fromModule.channel(c) != fromLiteral.channel(c)) {
      difference = "the literal renderer's output differs from the module's on the " + std::to_string(frame.width) +
                   "x" + std::to_string(frame.height) + " frame";
      return false;
    }
  return true;
}
