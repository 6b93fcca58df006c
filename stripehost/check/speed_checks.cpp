// Speed: the module's process over a 3840x2160 frame against a pass-through
// that makes the same kind of host calls. A ratio above the limit
// (--speed-limit) fails.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "catalogue.h"
#include "check_frames.h"

namespace {

constexpr int32_t kWidth = 3840;
constexpr int32_t kHeight = 2160;
constexpr int kRuns = 3;
// The renderer stores blended rows twice and fetches six lines per blend:
// around twice the host calls of a pass-through. Much above that (the
// default limit is 4), the module does work a frame does not need.

extern "C" void passThrough(FilterInstance, const PixelAccess* access) noexcept {
  uint8_t rgb[3];
  for (int32_t y = 0; y < access->height; ++y) {
    const uint8_t* red = access->fetchLine(ChannelRed, y);
    const uint8_t* green = access->fetchLine(ChannelGreen, y);
    const uint8_t* blue = access->fetchLine(ChannelBlue, y);
    for (int32_t x = 0; x < access->width; ++x) {
      rgb[0] = red[x];
      rgb[1] = green[x];
      rgb[2] = blue[x];
      access->storePixel(x, y, rgb);
    }
  }
}

double bestSeconds(ProcessOperation process, FilterInstance instance, const PlanarImage& image) {
  double best = 1e30;
  for (int run = 0; run < kRuns; ++run) {
    FrameHost frame(image);
    const auto start = std::chrono::steady_clock::now();
    frame.run(process, instance);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void frame4k(CheckContext& context) {
  const FilterApi& api = context.filter();
  const PlanarImage image = noiseFrame(kWidth, kHeight, 21);
  ScopedInstance instance(api);  // the defaults: both blends at every band

  const double baseline = bestSeconds(passThrough, nullptr, image);
  const double module = bestSeconds(api.table().process, instance.get(), image);
  const double ratio = module / baseline;
  char figures[160];
  std::snprintf(figures, sizeof figures, "process %.1f ms, pass-through %.1f ms, ratio %.2f (best of %d, 3840x2160)",
                module * 1e3, baseline * 1e3, ratio, kRuns);
  const double limit = context.options().speedLimit;
  if (ratio > limit) {
    char bound[64];
    std::snprintf(bound, sizeof bound, "a ratio of at most %g", limit);
    failCheck("the defaults over a 3840x2160 frame", bound, figures,
              "a renderer needs about twice the host calls of a pass-through: look for work a frame does not need "
              "(or raise --speed-limit on a slow or busy machine)");
  }
  context.note(figures);
}

}  // namespace

std::vector<Check> speedChecks() {
  return {
      {"speed-4k-frame", "speed", "process time of a 3840x2160 frame against a pass-through, as a ratio", frame4k,
       Gate::None, nullptr, 6.0},
  };
}
