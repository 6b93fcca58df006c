// stripehost render: image frames through the module, one file or a whole
// sequence into a folder, in parallel.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <stripehost/batch/memory_budget.h>
#include <stripehost/batch/render_batch.h>
#include <stripehost/batch/render_plan.h>
#include <stripehost/cli/number_options.h>
#include <stripehost/cli/panel_options.h>
#include <stripehost/image/atomic_file.h>
#include <stripehost/image/file_paths.h>
#include <stripehost/image/image_formats.h>
#include <stripehost/image/png_file.h>
#include <stripehost/process/usable_cores.h>
#include <stripehost/session/module_session.h>

#include "commands.h"

namespace {

// Exit codes: how many inputs failed, up to kMostFailuresCounted; a render
// that cannot start at all (module, settings, output folder) gives
// kCannotStart; a usage error kUsage.
constexpr int kMostFailuresCounted = 99;
// Just above the largest failure count, so a render that could not start is never taken for one
// with failed frames.
constexpr int kCannotStart = 100;
constexpr int kUsage = 2;

// Returns the exit code as well as printing, so that a caller can refuse with a single return
// statement.
int usageError(const std::string& problem) {
  std::fprintf(stderr, "stripehost render: %s\nRun 'stripehost render --help' for the options.\n", problem.c_str());
  return kUsage;
}

// What -o and --output-format ask for must be a format a writer knows:
// said before any frame is read, so that no output is ever named for a
// format it is not written in.
std::string outputFormatProblem(const std::string& output, bool intoFolder, const std::string& outputFormat) {
  // A format given outright settles the matter: the frames get their extension from it, and the
  // output's own name is not examined.
  if (!outputFormat.empty()) {
    if (!intoFolder)
      return "--output-format names the format of frames written into a folder; a file -o names takes its "
             "extension's format";
    if (writableFormat(outputFormat).empty())
      return "--output-format " + outputFormat + ": no writer knows this format; formats: " + writableExtensions();
    return "";
  }
  // A device or FIFO that is there is written into whatever its name: it
  // is named for what it is, not for a format.
  struct stat existing {};
  // A path that does not exist yet makes stat fail and goes on to the extension test, as an
  // existing regular file does. stat follows links, so a link to a device counts as the device.
  if (intoFolder || output == kStandardStream || (stat(output.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)))
    return "";
  const std::string extension = extensionOf(output);
  // A name without an extension passes: "out.xyz" is refused here if no writer knows xyz, "out" is
  // not.
  if (!extension.empty() && writableFormat(extension).empty())
    return "-o " + output + ": no writer knows the extension ." + extension + "; formats: " + writableExtensions();
  return "";
}

}  // namespace

// Works in stages: parse, refuse combinations that cannot work, open and configure the module,
// prepare the folder, plan the jobs, render and report. The usage checks come before the module is
// opened, so a mistyped command costs no work and leaves nothing behind. The order among them
// matters too, since later ones use the shard and folder decisions made earlier.
int runRender(const CommandArgs& args, InterruptService&) {
  CLI::App app("Filters image frames through the module. One INPUT is written to the file OUTPUT (or into\n"
               "OUTPUT when that is a folder); several inputs, a frame sequence, are written into the\n"
               "folder OUTPUT under their own names. Settings come from --settings, then from the value\n"
               "options, which are entered in the module's own options panel.\n\n"
               "An INPUT of - reads standard input; -o - writes the one output to standard output. An\n"
               "output that is a device or FIFO (/dev/null, say) is written into, never replaced; one that\n"
               "is a link replaces the file it leads to. --shard K/N renders every N-th input from the\n"
               "K-th in the order of their names, so N machines split one sequence among them.\n\n"
               "Frames of every format OpenImageIO reads are taken, chosen by content: PNG (by stripehost's\n"
               "own codec), OpenEXR, TIFF, Targa, DPX, SGI, IFF, JPEG, BMP, HDR, PNM, WebP and more. Each\n"
               "output is written in the format its name's extension says (an unknown one is a usage\n"
               "error), a frame written into a folder in its input's format unless --output-format says\n"
               "another; -o - writes PNG. 16-bit samples are rounded to 8 bits, float ones encoded through\n"
               "the sRGB transfer (--float-transfer), clamped to 0..1, and written back the same ways.\n\n"
               "Progress, notes and the closing summary go to standard error; --quiet leaves only errors.\n\n"
               "Exit status: 0 when every frame was written, else the number of inputs that failed\n"
               "(99 for 99 or more); 2 for a usage error; 100 when the render could not start (the module,\n"
               "the settings, the panel values or the output folder).",
               "stripehost render");
  std::string modulePath;
  std::vector<std::string> inputs;
  std::string output;
  std::string settingsPath;
  // The values set here are the defaults. capture_default_str copies them into the help when it is
  // called, so they must be set before the options are added.
  unsigned workers = usableCores();
  uint64_t maxPixels = kDefaultMaxPixels;
  int compressionLevel = 1;
  uint64_t maxMemory = defaultMemoryBudget();
  // 0 is below the accepted 1 to 256 and so still means "not given" when it reaches renderBatch.
  unsigned encodeThreads = 0;
  bool timings = false;
  bool noSync = false;
  bool quiet = false;
  std::string shardText;
  std::string outputFormat;
  // As with the encoding threads, 0 is outside the option's range and stands for the writer's own
  // choice.
  int quality = 0;
  std::string floatTransferText = "srgb";
  addModuleOption(app, modulePath);
  app.add_option("INPUT", inputs, "image files to filter; - for standard input (PNG)")->required();
  app.add_option("-o,--output", output, "output file, or folder for several inputs; - for standard output")
      ->required();
  app.add_option("--settings", settingsPath, "settings file to load (as written by 'stripehost panel')");
  app.add_option("-j,--jobs", workers, "frames rendered at once")->capture_default_str()->transform(wholeNumberIn(1, 256));
  // The validator works in int64_t, so the upper limit is that type's, although the variable is
  // unsigned.
  app.add_option("--max-pixels", maxPixels, "refuse inputs with more pixels than this")
      ->capture_default_str()
      ->transform(wholeNumberIn(1, INT64_MAX));
  app.add_option("--compression-level", compressionLevel,
                 "PNG compression, 0 (none) to 9 (smallest); 1 to 3 are the fastest")
      ->capture_default_str()
      ->transform(wholeNumberIn(0, 9));
  // The size is turned into bytes before the test for zero. The false makes KB, MB and GB powers
  // of 1024: 2GB becomes 2147483648.
  app.add_option("--max-memory", maxMemory,
                 "memory the frames rendered at once may hold together, e.g. 2GB; a frame waits for room")
      ->capture_default_str()
      ->transform(CLI::AsSizeValue(false))
      ->check(sizeAboveZero());
  app.add_option("--encode-threads", encodeThreads,
                 "threads that compress one frame, in pieces (default: the cores the frames rendered at once leave)")
      ->transform(wholeNumberIn(1, 256));
  PanelValues values;
  addPanelValueOptions(app, values);
  app.add_flag("--timings", timings, "print how the time splits into decoding, filtering and encoding");
  app.add_flag("-q,--quiet", quiet, "print errors only: no progress, notes or summary");
  app.add_option("--shard", shardText, "render only shard K of N: every N-th input from the K-th, by name (K from 1)");
  app.add_option("--output-format", outputFormat,
                 "write the frames written into a folder in this format, by its extension (e.g. tif, exr, jpg)");
  app.add_option("--quality", quality, "JPEG (and WebP, HEIF) quality, 1 to 100 (default: the writer's own)")
      ->transform(wholeNumberIn(1, 100));
  app.add_option("--float-transfer", floatTransferText,
                 "float and half samples are scene-linear (srgb: encoded with the sRGB transfer) or display values\n"
                 "(linear: taken as they are); clamped to 0..1 either way")
      ->capture_default_str()
      ->check(CLI::IsMember({"srgb", "linear"}, CLI::ignore_case));
  app.add_flag("--no-sync", noSync, "do not flush outputs to disk before renaming them into place (scratch work)");
  if (const int exit = parseCommandLine(app, args, kUsage); exit >= 0) return exit;

  // Counts the option instead of testing its text, so an empty value is still parsed as a shard
  // and not taken for a missing one.
  const bool sharded = app.count("--shard") > 0;
  Shard shard;
  if (sharded && !parseShard(shardText, shard))
    return usageError("--shard takes K/N, whole numbers with 1 <= K <= N (e.g. 3/8), not '" + shardText + "'");
  // required() is satisfied by an empty word, as an unset shell variable in quotes gives, so
  // emptiness is tested separately.
  if (output.empty()) return usageError("-o names no file: give an output file, a folder, or - for standard output");
  // The stream is used up by its first reader, so a list such as "- a.png -", which counts 2, is
  // refused.
  const auto fromStandardInput = std::count(inputs.begin(), inputs.end(), kStandardStream);
  if (fromStandardInput > 1) return usageError("standard input (-) can be read only once");
  // A shard is refused even with one input, because sharded frames go into a folder under their
  // own names.
  if (output == kStandardStream && (inputs.size() > 1 || sharded))
    return usageError("-o - writes one frame to standard output; give one input and no --shard");
  // isatty gives 1 for a terminal only; a pipe or a redirected file passes.
  if (output == kStandardStream && isatty(STDOUT_FILENO) == 1)
    return usageError("-o - would write a PNG onto the terminal; redirect standard output to a file or a program");
  // Noted before the slash is removed, since "out/" becomes "out" and a folder not yet made could
  // not be told from a file. The length test keeps "/" itself whole.
  const bool namesFolder = output.size() > 1 && output.back() == '/';
  if (namesFolder) output.pop_back();
  // One input can still go into a folder: a trailing slash, a shard or an existing folder is
  // enough. Everything below uses this decision and does not look at the name again.
  const bool intoFolder = inputs.size() > 1 || namesFolder || sharded || isFolder(output);
  if (intoFolder && fromStandardInput > 0)
    return usageError("standard input (-) has no name to write into a folder under; give an output file");
  const FloatTransfer floatTransfer = floatTransferText == "srgb" ? FloatTransfer::Srgb : FloatTransfer::Linear;
  // Done before the format is checked and the jobs are planned, so both see the extension without
  // its dot.
  if (!outputFormat.empty() && outputFormat.front() == '.') outputFormat.erase(0, 1);  // ".tif" as "tif"
  if (const std::string problem = outputFormatProblem(output, intoFolder, outputFormat); !problem.empty())
    return usageError(problem);
  // Must be set before the batch starts to write its outputs.
  setSyncBeforeRename(!noSync);

  // The panel is declared before the session, so it is destroyed after it, and it is given its
  // answers before the module is opened and configured.
  ScriptedPanel panel;
  answerPanel(values, panel);
  ModuleSession session("render", panel);
  // Set ahead of opening, so that --quiet covers what is said while the module is opened too.
  if (quiet) session.sayErrorsOnly();
  if (!openConfigured(session, modulePath, settingsPath, values, panel)) return kCannotStart;
  std::string error;

  // Comes after the module is configured, so a bad module or settings file ends the command before
  // the output folder is touched.
  if (intoFolder && !prepareFolder(output, error)) {
    std::fprintf(stderr, "stripehost render: %s\n", error.c_str());
    return kCannotStart;
  }
  // planShard needs no folder flag because a shard always makes intoFolder true.
  const std::vector<RenderJob> jobs =
      sharded ? planShard(inputs, output, shard, outputFormat) : planJobs(inputs, output, intoFolder, outputFormat);
  // The limits in braces match their fields by position. Several are plain integers, so a field
  // added or moved in that structure has to be moved here too, or values could change places
  // without an error.
  const BatchResult result =
      renderBatch(session.api(), session.instance(), jobs,
                  {maxPixels, compressionLevel, workers, maxMemory, encodeThreads, quiet, floatTransfer, quality});

  // The report is about the run, not its output: on standard error, as the
  // progress is, and never inside a frame written to standard output.
  std::FILE* report = stderr;
  if (!quiet) {
    // The total is the number of planned jobs, which under --shard is this shard's share and not
    // all the inputs. The rate is guarded against a zero duration: 24 frames in 2.00 s print 12.0,
    // and no measured time prints 0.0.
    std::fprintf(report, "rendered %zu of %zu frames in %.2f s, %.1f frames/s", result.written, jobs.size(),
                 result.seconds, result.seconds > 0 ? static_cast<double>(result.written) / result.seconds : 0.0);
    if (result.failed > 0) std::fprintf(report, ", %zu failed", result.failed);
    std::fprintf(report, "\n");
  }
  // Not tied to --quiet: timings that were asked for are printed even when the summary is not.
  if (timings) {
    // Failed frames are part of the divisor, and at least 1 is used so that an empty run does not
    // divide by zero. With 3 s of decoding over 30 frames, the line below gives 100.0 ms per
    // frame.
    const double frames = std::max(1.0, static_cast<double>(result.written + result.failed));
    // The stage times are summed over workers that run side by side, so they can exceed the
    // elapsed time. The worker count is cut to the number of jobs: 8 workers with 3 frames are
    // shown as 3.
    std::fprintf(report, "timings: decode %.3f s, process %.3f s, encode %.3f s (summed over %u workers; per frame %.1f, %.1f, "
                "%.1f ms)\n",
                result.stages.decode, result.stages.process, result.stages.encode,
                std::min<unsigned>(workers, static_cast<unsigned>(jobs.size())), 1000 * result.stages.decode / frames,
                1000 * result.stages.process / frames, 1000 * result.stages.encode / frames);
  }
  // Without the limit the count could wrap, because an exit status keeps only 8 bits: 256 failures
  // would look like success. With it, 250 failures return 99 and none returns 0.
  return static_cast<int>(std::min<size_t>(result.failed, kMostFailuresCounted));
}
