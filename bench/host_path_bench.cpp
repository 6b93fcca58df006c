// The host's share of render's filter stage: the module's process through
// the host render uses (checked bounds, the rows noted) against the same
// process through the benchmark's in-memory host, in paired rounds, at
// every measured setting. Prints the median ratio and its spread.
//   "frame after frame": render's worker, its frame host (the one that
//   hands rows to the encoder as they are stored, here with no encoder:
//   compressing is other threads' work) kept from frame to frame as render
//   keeps it, so the output planes are the last frame's;
//   "first frame": a frame host made for the frame, its output planes new,
//   as for demo's and preview's one frame.
// The in-memory host stores into planes it already touched.
//   host_path_bench [--module=FILE] [--rounds=N] [--size=WxH]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <facts/module_facts.h>
#include <hostkit/filter_module.h>
#include <hostkit/frame_filter.h>
#include <stripehost/batch/encode_as_stored.h>

#include "bench_settings.h"
#include "memory_host.h"
#include "paired_rounds.h"
#include "scene_frame.h"

namespace {

void printRatio(const char* what, const RatioSpread& spread) {
  std::printf("  %-18s median %.3f (rounds %.3f to %.3f; %.1f ms against %.1f ms)", what, spread.median, spread.low,
              spread.high, 1000 * spread.medianSecondsA, 1000 * spread.medianSecondsB);
}

}  // namespace

int main(int argc, char** argv) {
  std::string modulePath = STRIPEWASH_MODULE_PATH;
  int rounds = 21;
  int width = 3840, height = 2160;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--module=", 9) == 0) {
      modulePath = argv[i] + 9;
    } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
      rounds = std::max(1, std::atoi(argv[i] + 9));
    } else if (std::strncmp(argv[i], "--size=", 7) == 0 && std::sscanf(argv[i] + 7, "%dx%d", &width, &height) == 2 &&
               width > 0 && height > 0) {
    } else {
      std::fprintf(stderr, "usage: host_path_bench [--module=FILE] [--rounds=N] [--size=WxH]\n");
      return 2;
    }
  }
  std::string error;
  const std::unique_ptr<FilterModule> module = FilterModule::open(modulePath, kServerName, nullptr, error);
  if (!module) {
    std::fprintf(stderr, "host_path_bench: %s\n", error.c_str());
    return 1;
  }
  const FilterApi& api = module->api();
  const PlanarImage input = renderedScene(width, height);
  PlanarImage benchOutput(input.width, input.height);
  std::printf("%d x %d scene, %d paired rounds: render's filter stage / the module through the benchmark's host\n",
              width, height, rounds);
  double worstKept = 0;
  std::string worstKeptCase;
  for (const Settings& settings : measuredSettings()) {
    ScopedInstance instance(api);
    if (instance.get() == nullptr || !configure(api, instance.get(), settings)) {
      std::fprintf(stderr, "host_path_bench: the module does not take the settings \"%s\"\n",
                   recordText(settings).c_str());
      return 1;
    }
    bool failed = false;
    const auto benchHost = [&] {
      const PixelAccess access = memoryFrameAccess(input, benchOutput);
      api.process(instance.get(), access);
    };
    EncodingFrameHost workerHost;
    const auto workerStage = [&] {
      workerHost.layout().attach(input);
      workerHost.run(api, instance.get());
      if (!workerHost.verdict().kept()) {
        failed = true;
        error = workerHost.verdict().problem();
      }
    };
    const RatioSpread kept = pairedRatio(rounds, workerStage, benchHost);
    const RatioSpread first = pairedRatio(
        rounds,
        [&] {
          PlanarImage output;
          failed = failed || !filterFrame(api, instance.get(), input, output, error);
        },
        benchHost);
    if (failed) {
      std::fprintf(stderr, "host_path_bench: %s\n", error.c_str());
      return 1;
    }
    std::printf("%s\n", caseLabel(settings).c_str());
    printRatio("frame after frame", kept);
    std::printf("\n");
    printRatio("first frame", first);
    std::printf("\n");
    if (kept.median > worstKept) {
      worstKept = kept.median;
      worstKeptCase = caseLabel(settings);
    }
  }
  std::printf("worst median, frame after frame: %.3f (%s)\n", worstKept, worstKeptCase.c_str());
  return 0;
}
