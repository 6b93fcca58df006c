// The host's share of render's filter stage: the module's process through
// the host render uses (checked bounds, the rows noted, the output planes
// made) against the same process through the benchmark's in-memory host,
// in paired rounds. Prints the median ratio and its spread.
//   host_path_bench [--module=FILE] [--rounds=N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <facts/module_facts.h>
#include <hostkit/filter_module.h>
#include <hostkit/frame_filter.h>

#include "bench_settings.h"
#include "memory_host.h"
#include "paired_rounds.h"
#include "scene_frame.h"

int main(int argc, char** argv) {
  std::string modulePath = STRIPEWASH_MODULE_PATH;
  int rounds = 21;
  for (int i = 1; i < argc; ++i) {
    // The prefix is nine characters long, which is also the offset at which the value starts.
    if (std::strncmp(argv[i], "--module=", 9) == 0) {
      modulePath = argv[i] + 9;
    } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
      // atoi gives 0 for text that is not a number. At least one round is needed because
      // pairedRatio dereferences the minimum and maximum of its ratios, which an empty list does
      // not have.
      rounds = std::max(1, std::atoi(argv[i] + 9));
    } else {
      std::fprintf(stderr, "usage: host_path_bench [--module=FILE] [--rounds=N]\n");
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
  const PlanarImage input = renderedScene(3840, 2160);
  // Made once, outside the timed part; the other side makes its output planes inside every timed
  // run, so their cost counts towards the host's share.
  PlanarImage benchOutput(input.width, input.height);
  std::printf("3840 x 2160 scene, %d paired rounds: render's filter stage / the module through the benchmark's host\n",
              rounds);
  Settings noSoftening;
  noSoftening.softenMode = 0;
  for (const Settings& settings : {Settings(), noSoftening}) {
    ScopedInstance instance(api);
    // Configuring comes before timing and checks the save as well, so a module that refuses the
    // record ends the run instead of being timed with other settings.
    if (instance.get() == nullptr || !configure(api, instance.get(), settings)) {
      std::fprintf(stderr, "host_path_bench: the module does not take the settings \"%s\"\n", recordText(settings).c_str());
      return 1;
    }
    bool failed = false;
    // The first callable is render's stage and the second the in-memory host, so a ratio of 1.10
    // means that render's path took ten percent longer in that round.
    const RatioSpread spread = pairedRatio(
        rounds,
        [&] {
          PlanarImage output;
          // Once a call fails, the short circuit skips the later ones and error keeps the first
          // message. The remaining rounds then time nothing, which is why failed is tested before
          // any figure is printed.
          failed = failed || !filterFrame(api, instance.get(), input, output, error);
        },
        [&] {
          const PixelAccess access = memoryFrameAccess(input, benchOutput);
          api.process(instance.get(), access);
        });
    if (failed) {
      std::fprintf(stderr, "host_path_bench: %s\n", error.c_str());
      return 1;
    }
    std::printf("  %-10s median %.2f (rounds %.2f to %.2f; %.1f ms against %.1f ms)\n", caseLabel(settings).c_str(),
                spread.median, spread.low, spread.high, 1000 * spread.medianSecondsA, 1000 * spread.medianSecondsB);
  }
  return 0;
}
