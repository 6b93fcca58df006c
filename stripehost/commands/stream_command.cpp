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
#include <thread>
#include <utility>

#include <stripehost/batch/frame_stream.h>
#include <stripehost/cli/number_options.h>
#include <stripehost/cli/panel_options.h>
#include <stripehost/image/png_file.h>
#include <stripehost/session/module_session.h>

#include "commands.h"

namespace {

constexpr int kFailed = 1;

struct FrameSize {
  int32_t width = 0;
  int32_t height = 0;
};

// "WxH", each side a plain positive number, the frame no larger than
// render takes.
std::string parseSize(const std::string& text, FrameSize& size) {
  const size_t cross = text.find('x');
  // A side of any length of digits is a size, if perhaps too large: read
  // past the pixel limit no further than it takes to tell.
  const auto side = [](const std::string& digits, uint64_t& value) {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    value = 0;
    for (const char digit : digits)
      value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(digit - '0'), kDefaultMaxPixels + 1);
    return value > 0;
  };
  uint64_t width = 0, height = 0;
  if (cross == std::string::npos || !side(text.substr(0, cross), width) || !side(text.substr(cross + 1), height))
    return "not a frame size WIDTHxHEIGHT of positive whole numbers: " + text;
  if (width > kDefaultMaxPixels || height > kDefaultMaxPixels || width * height > kDefaultMaxPixels)
    return "a frame of " + text + " is too large: more than " + std::to_string(kDefaultMaxPixels) + " pixels";
  size.width = static_cast<int32_t>(width);
  size.height = static_cast<int32_t>(height);
  return "";
}

[[noreturn]] void endByBrokenPipe() {
  std::signal(SIGPIPE, SIG_DFL);
  std::raise(SIGPIPE);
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
               "frame being written, and it then ends by that signal.",
               "stripehost stream");
  std::string modulePath;
  FrameSize size;
  std::string format = "rgb24";
  std::string settingsPath;
  unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  addModuleOption(app, modulePath);
  app.add_option("--size", "frame size in pixels, WIDTHxHEIGHT")
      ->required()
      ->type_name("WxH")
      ->check(CLI::Validator([&size](std::string& text) { return parseSize(text, size); }, ""));
  app.add_option("--format", format, "pixel format of the frames in and out")
      ->capture_default_str()
      ->check(CLI::IsMember({"rgb24", "rgba"}));
  app.add_option("--settings", settingsPath, "settings file to load (as written by 'stripehost panel')");
  app.add_option("-j,--jobs", workers, "frames filtered at once")->capture_default_str()->transform(wholeNumberIn(1, 256));
  PanelValues values;
  addPanelValueOptions(app, values);
  if (const int exit = parseCommandLine(app, args); exit >= 0) return exit;
  // A closed standard stream would be taken by the next file opened, and
  // the frames read from or written into it.
  for (const auto& [fd, name] : {std::pair{STDIN_FILENO, "input"}, std::pair{STDOUT_FILENO, "output"}}) {
    if (fcntl(fd, F_GETFD) == -1) {
      std::fprintf(stderr, "stripehost stream: standard %s is closed; the frames come in on standard input and go out "
                   "on standard output\n", name);
      return 2;
    }
  }
  if (isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "stripehost stream: standard output is a terminal; send the frames to a pipe or a file\n");
    return 2;
  }

  ScriptedPanel panel;
  answerPanel(values, panel);
  ModuleSession session("stream", panel);
  if (!openConfigured(session, modulePath, settingsPath, values, panel)) return kFailed;

  const StreamFormat stream{size.width, size.height, format == "rgba" ? 4 : 3};
  if (const unsigned fit = streamWorkersThatFit(workers, stream); fit < workers) {
    std::fprintf(stderr, "stripehost stream: %u workers, not %u: more would hold over half the memory in %dx%d frames\n",
                 fit, workers, size.width, size.height);
    workers = fit;
  }
  // A closed output shows as EPIPE from write, ended below.
  std::signal(SIGPIPE, SIG_IGN);
  PipelineEnd end;
  try {
    end = filterStream(session.api(), session.instance(), stream, workers, STDIN_FILENO, STDOUT_FILENO,
                       interrupts.stopFd());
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
    case PipelineEnd::ReadFailed:
    case PipelineEnd::FrameFailed:
    case PipelineEnd::WriteFailed:
      std::fprintf(stderr, "stripehost stream: %s (%llu frames written)\n", end.error.c_str(),
                   static_cast<unsigned long long>(end.framesWritten));
      break;
  }
  return kFailed;
}
