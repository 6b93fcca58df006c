// stripehost render: PNG frames through the module, one file or a whole
// sequence into a folder, in parallel.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

#include "command_line.h"
#include "configured_instance.h"
#include "number_options.h"
#include <stripehost/image/atomic_file.h>
#include <hostkit/filter_module.h>
#include <hostkit/host_session.h>
#include "panel_options.h"
#include <stripehost/image/png_file.h>
#include "memory_budget.h"
#include "render_batch.h"

namespace {

// Exit codes: how many inputs failed, up to kMostFailuresCounted; a render
// that cannot start at all (module, settings, output folder) gives
// kCannotStart; a usage error kUsage.
constexpr int kMostFailuresCounted = 99;
constexpr int kCannotStart = 100;
constexpr int kUsage = 2;
constexpr const char* kStandardStream = "-";

// Every count-th input from the index-th (both from 1), in the order of
// their names: every machine that runs a shard of the same command sees
// the same order, so the shards split the inputs with no coordinator.
struct Shard {
  unsigned long long index = 1, count = 1;
};

bool parseShard(const std::string& text, Shard& shard) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 == text.size()) return false;
  const std::string index = text.substr(0, slash), count = text.substr(slash + 1);
  if (index.find_first_not_of("0123456789") != std::string::npos ||
      count.find_first_not_of("0123456789") != std::string::npos || index.size() > 9 || count.size() > 9)
    return false;
  shard.index = std::stoull(index);  // decimal: 08 is eight
  shard.count = std::stoull(count);
  return shard.count >= 1 && shard.index >= 1 && shard.index <= shard.count;
}

std::vector<std::string> shardOf(std::vector<std::string> inputs, const Shard& shard) {
  std::sort(inputs.begin(), inputs.end());
  std::vector<std::string> mine;
  for (size_t at = shard.index - 1; at < inputs.size(); at += shard.count) mine.push_back(inputs[at]);
  return mine;
}

int usageError(const std::string& problem) {
  std::fprintf(stderr, "stripehost render: %s\nRun 'stripehost render --help' for the options.\n", problem.c_str());
  return kUsage;
}

struct FileIdentity {
  dev_t device;
  ino_t inode;
  bool operator<(const FileIdentity& other) const {
    return device != other.device ? device < other.device : inode < other.inode;
  }
};

bool identify(const std::string& path, FileIdentity& identity) {
  if (path == kStandardStream) return false;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  identity = {info.st_dev, info.st_ino};
  return true;
}

bool isFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string fileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One job per input. An output that is an input (by file identity, so
// links and other spellings of a path count too), or that an earlier
// input already writes, is refused for that input alone.
std::vector<RenderJob> planJobs(const std::vector<std::string>& inputs, const std::string& output, bool intoFolder) {
  std::map<FileIdentity, std::string> inputFiles;
  for (const std::string& input : inputs) {
    FileIdentity identity{};
    if (identify(input, identity)) inputFiles.emplace(identity, input);
  }
  std::map<std::string, std::string> claimed;  // output path -> input writing it
  std::vector<RenderJob> jobs;
  for (const std::string& input : inputs) {
    RenderJob job{input, intoFolder ? output + "/" + fileName(input) : output, {}};
    FileIdentity identity{};
    if (identify(job.output, identity) && inputFiles.count(identity) != 0) {
      job.refusal = "refusing to write " + job.output + ": it is the input " + inputFiles[identity];
    } else if (const auto [earlier, fresh] = claimed.emplace(job.output, input); !fresh) {
      job.refusal = "refusing to write " + job.output + ": the input " + earlier->second + " already writes it";
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

bool prepareFolder(const std::string& folder, std::string& error) {
  if (isFolder(folder)) return true;
  if (mkdir(folder.c_str(), 0777) == 0) return true;
  error = "cannot make the output folder " + folder + ": " + std::strerror(errno);
  return false;
}

}  // namespace

int runRender(const CommandArgs& args) {
  CLI::App app("Filters PNG images through the module. One INPUT is written to the file OUTPUT (or into\n"
               "OUTPUT when that is a folder); several inputs, a frame sequence, are written into the\n"
               "folder OUTPUT under their own names. Settings come from --settings, then from the value\n"
               "options, which are entered in the module's own options panel.\n\n"
               "An INPUT of - reads standard input; -o - writes the one output to standard output. An\n"
               "output that is a device or FIFO (/dev/null, say) is written into, never replaced; one that\n"
               "is a link replaces the file it leads to. --shard K/N renders every N-th input from the\n"
               "K-th in the order of their names, so N machines split one sequence among them.\n\n"
               "Exit status: 0 when every frame was written, else the number of inputs that failed\n"
               "(99 for 99 or more); 2 for a usage error; 100 when the render could not start (the module,\n"
               "the settings, the panel values or the output folder).",
               "stripehost render");
  std::string modulePath;
  std::vector<std::string> inputs;
  std::string output;
  std::string settingsPath;
  unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  uint64_t maxPixels = kDefaultMaxPixels;
  int compressionLevel = 1;
  uint64_t maxMemory = defaultMemoryBudget();
  unsigned encodeThreads = 0;
  bool timings = false;
  bool noSync = false;
  std::string shardText;
  addModuleOption(app, modulePath);
  app.add_option("INPUT", inputs, "PNG files to filter; - for standard input")->required();
  app.add_option("-o,--output", output, "output file, or folder for several inputs; - for standard output")
      ->required();
  app.add_option("--settings", settingsPath, "settings file to load (as written by 'stripehost panel')");
  app.add_option("-j,--jobs", workers, "frames rendered at once")->capture_default_str()->transform(wholeNumberIn(1, 256));
  app.add_option("--max-pixels", maxPixels, "refuse inputs with more pixels than this")
      ->capture_default_str()
      ->transform(wholeNumberIn(1, INT64_MAX));
  app.add_option("--compression-level", compressionLevel,
                 "PNG compression, 0 (none) to 9 (smallest); 1 to 3 are the fastest")
      ->capture_default_str()
      ->transform(wholeNumberIn(0, 9));
  app.add_option("--max-memory", maxMemory,
                 "memory the frames rendered at once may hold together, e.g. 2GB; a frame waits for room")
      ->capture_default_str()
      ->transform(CLI::AsSizeValue(false))
      ->check(CLI::PositiveNumber);
  app.add_option("--encode-threads", encodeThreads,
                 "threads that compress one frame, in pieces (default: the cores the frames rendered at once leave)")
      ->transform(wholeNumberIn(1, 256));
  PanelOptions values;
  addPanelValueOptions(app, values);
  app.add_flag("--timings", timings, "print how the time splits into decoding, filtering and encoding");
  app.add_option("--shard", shardText, "render only shard K of N: every N-th input from the K-th, by name (K from 1)");
  app.add_flag("--no-sync", noSync, "do not flush outputs to disk before renaming them into place (scratch work)");
  if (const int exit = parseCommandLine(app, args, kUsage); exit >= 0) return exit;

  const bool sharded = app.count("--shard") > 0;
  Shard shard;
  if (sharded && !parseShard(shardText, shard))
    return usageError("--shard takes K/N, whole numbers with 1 <= K <= N (e.g. 3/8), not '" + shardText + "'");
  if (output.empty()) return usageError("-o names no file: give an output file, a folder, or - for standard output");
  const auto fromStandardInput = std::count(inputs.begin(), inputs.end(), kStandardStream);
  if (fromStandardInput > 1) return usageError("standard input (-) can be read only once");
  if (output == kStandardStream && (inputs.size() > 1 || sharded))
    return usageError("-o - writes one frame to standard output; give one input and no --shard");
  if (output == kStandardStream && isatty(STDOUT_FILENO) == 1)
    return usageError("-o - would write a PNG onto the terminal; redirect standard output to a file or a program");
  const bool namesFolder = output.size() > 1 && output.back() == '/';
  if (namesFolder) output.pop_back();
  const bool intoFolder = inputs.size() > 1 || namesFolder || sharded || isFolder(output);
  if (intoFolder && fromStandardInput > 0)
    return usageError("standard input (-) has no name to write into a folder under; give an output file");
  if (sharded) inputs = shardOf(inputs, shard);
  setSyncBeforeRename(!noSync);

  ScriptedPanel panel;
  answerPanel(values, panel);
  HostSession session(panel);
  ConfiguredFilter configured;
  if (!openConfiguredFilter("render", modulePath, session, panel, settingsPath, values, configured)) return kCannotStart;
  const FilterApi& api = configured.module->api();
  std::string error;

  if (intoFolder && !prepareFolder(output, error)) {
    std::fprintf(stderr, "stripehost render: %s\n", error.c_str());
    return kCannotStart;
  }
  const std::vector<RenderJob> jobs = planJobs(inputs, output, intoFolder);
  const BatchResult result = renderBatch(api, configured.instance->get(), jobs, {maxPixels, compressionLevel, workers, maxMemory, encodeThreads});

  // With the frame on standard output the report goes beside it, not into it.
  std::FILE* report = output == kStandardStream ? stderr : stdout;
  std::fprintf(report, "rendered %zu of %zu frames in %.2f s, %.1f frames/s", result.written, jobs.size(), result.seconds,
               result.seconds > 0 ? static_cast<double>(result.written) / result.seconds : 0.0);
  if (result.failed > 0) std::fprintf(report, ", %zu failed", result.failed);
  std::fprintf(report, "\n");
  if (timings) {
    const double frames = std::max(1.0, static_cast<double>(result.written + result.failed));
    std::fprintf(report, "timings: decode %.3f s, process %.3f s, encode %.3f s (summed over %u workers; per frame %.1f, %.1f, "
                "%.1f ms)\n",
                result.stages.decode, result.stages.process, result.stages.encode,
                std::min<unsigned>(workers, static_cast<unsigned>(jobs.size())), 1000 * result.stages.decode / frames,
                1000 * result.stages.process / frames, 1000 * result.stages.encode / frames);
  }
  return static_cast<int>(std::min<size_t>(result.failed, kMostFailuresCounted));
}
