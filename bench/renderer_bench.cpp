// Times the module's process, loaded from the module file, against the
// floor (the same host calls, no arithmetic) and the literal renderer, on
// full frames through the in-memory host, and prints ns per pixel and the
// ratios between them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <facts/module_facts.h>
#include <hostkit/filter_module.h>

#include "bench_settings.h"
#include "literal_renderer.h"
#include "memory_host.h"
#include "pass_through.h"
#include "ratio_report.h"
#include "reference_check.h"
#include "scene_frame.h"

namespace {

using ProcessFrame = void (*)(FilterInstance, const PixelAccess*);

// One output image serves every filter on the frame, each overwriting what the one before it
// stored.
struct Frame {
  std::string name;
  PlanarImage input;
  PlanarImage output;
};

// Compares each field exactly with a default-constructed Settings. The result picks the tighter
// floor target at the largest frame, so a field added to Settings has to be compared here too.
bool isDefault(const Settings& s) {
  const Settings d;
  return s.stepSize == d.stepSize && s.softenMode == d.softenMode && s.thickness == d.thickness &&
         s.darkFactor == d.darkFactor && s.boostFactor == d.boostFactor;
}

// --name=value taken out of args, or fallback.
std::string takeOption(std::vector<char*>& args, const char* name, std::string fallback) {
  // The prefix includes the equals sign: --table=a.tsv gives a.tsv, while a bare --table is not
  // matched and stays in args for the library to reject.
  const std::string prefix = std::string("--") + name + "=";
  for (auto it = args.begin() + 1; it != args.end(); ++it)
    if (std::strncmp(*it, prefix.c_str(), prefix.size()) == 0) {
      std::string value = *it + prefix.size();
      // The value is copied before this, and the loop is left at once because erase invalidates
      // the iterator. Only the first occurrence is taken.
      args.erase(it);
      return value;
    }
  return fallback;
}

// Google Benchmark flags this run uses unless the command line sets them.
void addDefaultFlag(std::vector<char*>& args, const char* name, const char* flag) {
  // Matches on the flag's name alone, so whatever value the command line gives it keeps the
  // default out.
  for (size_t i = 1; i < args.size(); ++i)
    if (std::strncmp(args[i], name, std::strlen(name)) == 0) return;
  args.push_back(const_cast<char*>(flag));
}

void usage() {
  std::printf(
      "usage: renderer_bench [--module=FILE] [--table=FILE] [benchmark flags]\n"
      "  --module=FILE  module file to load (default $STRIPEWASH_MODULE, else the one built beside)\n"
      "  --table=FILE   also write ns per pixel per case as tab-separated values\n"
      "Defaults: --benchmark_repetitions=9 --benchmark_min_time=0.05 --benchmark_enable_random_interleaving=true;\n"
      "each round runs every case once; a ratio is the median of the rounds' ratios.\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage();
    return 0;
  }
  const char* fromEnvironment = std::getenv("STRIPEWASH_MODULE");
  // A variable that is set but empty counts as not set.
  const bool chosen = fromEnvironment != nullptr && *fromEnvironment != '\0';
  // Both options must leave args before the library parses it, or its check for unrecognized
  // arguments would end the run. The command line wins over the environment, which wins over the
  // built-in path.
  const std::string modulePath = takeOption(args, "module", chosen ? fromEnvironment : STRIPEWASH_MODULE_PATH);
  const std::string tablePath = takeOption(args, "table", "");
  addDefaultFlag(args, "--benchmark_repetitions", "--benchmark_repetitions=9");
  addDefaultFlag(args, "--benchmark_min_time", "--benchmark_min_time=0.05");
  // Repetitions in rounds, every case once a round in random order: a busy
  // spell of the machine then slows the three filters of a round alike, and
  // the ratios pair them by round.
  addDefaultFlag(args, "--benchmark_enable_random_interleaving", "--benchmark_enable_random_interleaving=true");
  // Every repetition reaches the report, which pairs them; it shows the medians.
  addDefaultFlag(args, "--benchmark_display_aggregates_only", "--benchmark_display_aggregates_only=false");
  // Initialize removes the flags it knows and lowers count to match, so the check after it sees
  // only what is left.
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;

  std::string error;
  const std::unique_ptr<FilterModule> module = FilterModule::open(modulePath, kServerName, nullptr, error);
  if (!module) {
    std::fprintf(stderr, "renderer_bench: %s\n", error.c_str());
    return 1;
  }
  const FilterApi& api = module->api();
  benchmark::AddCustomContext("module", modulePath);

  std::vector<Frame> frames;
  // The largest frame must stay last: its rows are recognized below by being frames.back().
  for (auto [width, height] : {std::pair{1920, 1080}, std::pair{3840, 2160}})
    frames.push_back({std::to_string(width) + "x" + std::to_string(height), renderedScene(width, height),
                      PlanarImage(width, height)});

  const std::vector<Settings> settings = measuredSettings();
  // The instances are made from the module's api; declared after module, they are destroyed before
  // it.
  std::vector<std::unique_ptr<ScopedInstance>> instances;
  for (const Settings& s : settings) {
    instances.push_back(std::make_unique<ScopedInstance>(api));
    if (instances.back()->get() == nullptr) {
      std::fprintf(stderr, "renderer_bench: the module's create returned null\n");
      return 1;
    }
    if (!configure(api, instances.back()->get(), s)) {
      std::fprintf(stderr, "renderer_bench: the module does not keep the settings \"%s\"\n", recordText(s).c_str());
      return 1;
    }
    // Checked on the first, smaller frame for each of the settings, before any benchmark is
    // registered, so one mismatch ends the run with nothing timed.
    if (!referencesMatchModule(api, instances.back()->get(), s, frames.front().input, error)) {
      std::fprintf(stderr, "renderer_bench: %s: %s\n", caseLabel(s).c_str(), error.c_str());
      return 1;
    }
  }

  RatioReport report;
  for (Frame& frame : frames)
    for (size_t i = 0; i < settings.size(); ++i) {
      const size_t row =
          report.addRow({frame.name, caseLabel(settings[i]), isDefault(settings[i]), &frame == &frames.back()});
      // The floor and the literal renderer take the Settings themselves as their instance, where
      // the module takes one it created. The cast only fits the FilterInstance type;
      // passThroughProcess reads it back as const Settings*.
      auto* const benchSettings = const_cast<Settings*>(&settings[i]);
      const struct {
        const char* name;
        Filter filter;
        ProcessFrame process;
        FilterInstance instance;
      } filters[] = {
          {"floor", Filter::Floor, passThroughProcess, benchSettings},
          {"module", Filter::Module, api.table().process, instances[i]->get()},
          {"literal", Filter::Literal, literalProcess, benchSettings},
      };
      for (const auto& filter : filters) {
        const std::string name = frame.name + "/" + caseLabel(settings[i]) + "/" + filter.name;
        // The benchmarks run only after these loops have ended, so the lambda captures copies of
        // the filter's fields, not a reference to the loop's entry.
        const ProcessFrame process = filter.process;
        const FilterInstance instance = filter.instance;
        // The pointer must hold until the run is over, so frames may not grow once registration
        // starts; the same goes for settings, whose elements benchSettings points to.
        Frame* const target = &frame;
        benchmark::RegisterBenchmark(name.c_str(),
                                     [process, instance, target](benchmark::State& state) {
                                       // Built outside the loop over state, so that setting up the
                                       // access is not timed.
                                       const PixelAccess access = memoryFrameAccess(target->input, target->output);
                                       for (auto _ : state) process(instance, &access);
                                     })
            ->Unit(benchmark::kMillisecond);
        // The name has to be the registered one exactly, since the report finds a run's row by it.
        // Widening to double first keeps the pixel count from being multiplied as a 32-bit
        // integer.
        report.expect(name, row, filter.filter, double(frame.input.width) * frame.input.height);
      }
    }

  // Hands every result to report and finalizes it before returning, so the figures are complete
  // when writeTable reads them.
  benchmark::RunSpecifiedBenchmarks(&report);
  benchmark::Shutdown();
  if (!tablePath.empty() && !report.writeTable(tablePath)) {
    std::fprintf(stderr, "renderer_bench: cannot write %s\n", tablePath.c_str());
    return 1;
  }
  return 0;
}
