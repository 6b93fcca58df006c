// stripehost stream: raw video frames from standard input through the
// module, in order, to standard output, so the filter sits in an ffmpeg
// pipeline without a PNG on either side.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

#include <stripehost/batch/frame_size.h>
#include <stripehost/batch/frame_stream.h>
#include <stripehost/batch/stream_size_hints.h>
#include <stripehost/cli/number_options.h>
#include <stripehost/cli/panel_options.h>
#include <stripehost/image/png_file.h>
#include <stripehost/process/program_output.h>
#include <stripehost/process/usable_cores.h>
#include <stripehost/session/module_session.h>

#include "commands.h"

namespace {

// Settles the frame size, checks the standard streams, configures the module and then hands both
// descriptors to filterStream, whose PipelineEnd decides the message and exit status. Size and
// stream problems are usage errors, found before the module is opened. Standard output carries
// frames, so what this code has to say goes to standard error. SIGPIPE is ignored from just before
// the pipeline starts, and is restored when a closed output has to end the process.
constexpr int kFailed = 1;

constexpr int kUsage = 2;

// The video's own size, as ffprobe reads it from the file: "WIDTH,HEIGHT".
std::string probeSize(const std::string& video, FrameSize& size) {
  std::string error;
  // file: keeps a name that starts with '-', or names a protocol, a file.
  const auto output = outputOfProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                       "stream=width,height", "-of", "csv=p=0", "file:" + video},
                                      error);
  if (!output) return video + ": cannot read its frame size: " + error;
  // Keeps the first line alone: "1920,1080\n" becomes "1920,1080", which is rejoined below as
  // "1920x1080" for the parser that --size uses too. Without a line end the whole output is taken.
  const std::string line = output->substr(0, output->find_first_of("\r\n"));
  const size_t comma = line.find(',');
  if (comma == std::string::npos ||
      !parseFrameSize(line.substr(0, comma) + "x" + line.substr(comma + 1), kDefaultMaxPixels, size).empty())
    return video + ": ffprobe names no video frame size (it said '" + line + "')";
  return "";
}

// The default action has to be back before the raise, because runStream ignores SIGPIPE and an
// ignored signal would not end the process. The parent then sees a death by signal, as with other
// programs in a pipeline.
[[noreturn]] void endByBrokenPipe() {
  std::signal(SIGPIPE, SIG_DFL);
  std::raise(SIGPIPE);
  // Reached if raise returns, as it does when the signal is blocked; the status is the one a shell
  // reports for that death, 141 where SIGPIPE is 13.
  std::_Exit(128 + SIGPIPE);
}

}  // namespace

int runStream(const CommandArgs& args, InterruptService& interrupts) {
  CLI::App app("Filters raw video frames from standard input to standard output, in order: 8-bit RGB\n"
               "(ffmpeg's -f rawvideo -pix_fmt rgb24) or RGBA with alpha passed through. Settings come\n"
               "from --settings, then from the value options, which are entered in the module's own\n"
               "options panel.\n\n"
               "Exit status: 0 when every frame was written; 1 when the input ends inside a frame (after\n"
               "every whole frame), cannot be read or a frame fails; 2 for a usage error. A closed\n"
               "output ends the run quietly by SIGPIPE; SIGINT, SIGTERM or SIGHUP stop it after the\n"
               "frame being written, and it then ends by that signal.\n\n"
               "Raw frames carry no size. When a frame's rows line up at another common width, or an input\n"
               "that ends inside a frame is a whole number of frames of another size, stream says so;\n"
               "--probe VIDEO reads the size from the video itself with ffprobe.",
               "stripehost stream");
  std::string modulePath;
  FrameSize size;
  std::string format = "rgb24";
  std::string settingsPath;
  unsigned workers = usableCores();
  addModuleOption(app, modulePath);
  std::string probed;
  bool quiet = false;
  // The option is bound to no variable: its validator writes size as a side effect, and a text it
  // returns is the error shown. Whether a size was given is therefore asked of app.count further
  // down.
  app.add_option("-s,--size", "frame size in pixels, WIDTHxHEIGHT, or a name as ffmpeg's -s takes (hd1080, 4k, vga...)")
      ->type_name("WxH")
      ->check(CLI::Validator([&size](std::string& text) { return parseFrameSize(text, kDefaultMaxPixels, size); }, ""));
  app.add_option("--probe", probed, "the video the frames come from: ffprobe reads the frame size from it");
  app.add_option("--format", format, "pixel format of the frames in and out")
      ->capture_default_str()
      ->check(CLI::IsMember({"rgb24", "rgba"}));
  app.add_option("--settings", settingsPath, "settings file to load (as written by 'stripehost panel')");
  app.add_option("-j,--jobs", workers, "frames filtered at once")->capture_default_str()->transform(wholeNumberIn(1, 256));
  PanelValues values;
  addPanelValueOptions(app, values);
  app.add_flag("-q,--quiet", quiet, "print errors only, not notes or warnings about the frames");
  if (const int exit = parseCommandLine(app, args); exit >= 0) return exit;
  if (!probed.empty()) {
    // Kept apart from size, so that a --size given as well can still be compared with it.
    FrameSize video;
    if (const std::string problem = probeSize(probed, video); !problem.empty()) {
      std::fprintf(stderr, "stripehost stream: %s\n", problem.c_str());
      return kUsage;
    }
    // Giving both is accepted when they agree. With 1280x720 against a 1920x1080 video, frames
    // would be cut at the wrong bytes, so the run is refused.
    if (app.count("--size") > 0 && (video.width != size.width || video.height != size.height)) {
      std::fprintf(stderr, "stripehost stream: --size says %s, but %s is %s; leave --size out, or give it as the "
                   "frames are\n", describeFrameSize(size).c_str(), probed.c_str(), describeFrameSize(video).c_str());
      return kUsage;
    }
    size = video;
  } else if (app.count("--size") == 0) {
    std::fprintf(stderr, "stripehost stream: give the frame size: --size WIDTHxHEIGHT, or --probe VIDEO\n"
                 "Run 'stripehost stream --help' for the options.\n");
    return kUsage;
  }
  // A closed standard stream would be taken by the next file opened, and
  // the frames read from or written into it.
  for (const auto& [fd, name] : {std::pair{STDIN_FILENO, "input"}, std::pair{STDOUT_FILENO, "output"}}) {
    // F_GETFD moves no data; it fails when the descriptor is not open.
    if (fcntl(fd, F_GETFD) == -1) {
      std::fprintf(stderr, "stripehost stream: standard %s is closed; the frames come in on standard input and go out "
                   "on standard output\n", name);
      return kUsage;
    }
  }
  if (isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "stripehost stream: standard output is a terminal; send the frames to a pipe or a file\n");
    return kUsage;
  }

  // Declared before the session, so it is destroyed after it.
  ScriptedPanel panel;
  answerPanel(values, panel);
  ModuleSession session("stream", panel);
  if (quiet) session.sayErrorsOnly();
  if (!openConfigured(session, modulePath, settingsPath, values, panel)) return kFailed;

  // The validator above lets through two formats, so whatever is not rgba is rgb24. A 1920x1080
  // frame is then 6,220,800 bytes at three channels, or 8,294,400 at four.
  const StreamFormat stream{size.width, size.height, format == "rgba" ? 4 : 3};
  // The count is lowered, never raised: 16 asked for where 6 fit runs 6. --quiet drops the note
  // but not the lowering.
  if (const unsigned fit = streamWorkersThatFit(workers, stream); fit < workers) {
    if (!quiet)
      std::fprintf(stderr, "stripehost stream: %u workers, not %u: more would hold over half the memory in %dx%d "
                   "frames\n", fit, workers, size.width, size.height);
    workers = fit;
  }
  // A closed output shows as EPIPE from write, ended below.
  std::signal(SIGPIPE, SIG_IGN);
  PipelineEnd end;
  try {
    // Said as soon as it shows, so a user can stop a run of garbage early.
    const FrameLook sayWhenMisread = [&stream, quiet](const uint8_t* frame) {
      if (const std::string hint = rowLengthHint(frame, stream); !hint.empty() && !quiet)
        std::fprintf(stderr, "stripehost stream: warning: %s\n", hint.c_str());
    };
    end = filterStream(session.api(), session.instance(), stream, workers, STDIN_FILENO, STDOUT_FILENO,
                       interrupts.stopFd(), sayWhenMisread);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "stripehost stream: not enough memory for %u workers on frames of %dx%d\n", workers,
                 size.width, size.height);
    return kFailed;
  }
  // The workers' instances are released by now. Ctrl-C reaches the whole
  // pipeline, so the next program may be gone before the frame being written
  // is out: the run still ends by the interrupt, once this returns.
  if (end.kind != PipelineEnd::Finished && interrupts.signal() != 0) return kFailed;
  switch (end.kind) {
    case PipelineEnd::Finished: return 0;
    case PipelineEnd::OutputClosed: endByBrokenPipe();
    case PipelineEnd::Interrupted: return kFailed;  // ended by the signal, once this returns
    case PipelineEnd::NotStarted:
      std::fprintf(stderr, "stripehost stream: %s\n", end.error.c_str());
      break;
    case PipelineEnd::ShortFrame:
      std::fprintf(stderr, "stripehost stream: %s (%llu frames written)\n", end.error.c_str(),
                   static_cast<unsigned long long>(end.framesWritten));
      // For example, ten rgb24 frames of 1280x720 are 27,648,000 bytes; read as 1920x1080 that is
      // four frames and 2,764,800 bytes over. The hint belongs to the error, so --quiet does not
      // silence it.
      if (const std::string hint = lengthHint(end.bytesRead, stream); !hint.empty())
        std::fprintf(stderr, "stripehost stream: %s\n", hint.c_str());
      else
        std::fprintf(stderr, "stripehost stream: a cut-off input, or frames of another size or format than --size "
                     "and --format say\n");
      break;
    case PipelineEnd::ReadFailed:
    case PipelineEnd::FrameFailed:
    case PipelineEnd::WriteFailed:
      std::fprintf(stderr, "stripehost stream: %s (%llu frames written)\n", end.error.c_str(),
                   static_cast<unsigned long long>(end.framesWritten));
      break;
  }
  // Each case that breaks out of the switch has printed its reason and ends here with status 1.
  return kFailed;
}
