// stripehost: a stand-in host that loads a filter module file and runs it
// on real images, the way the renderer would.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include <stripehost/cli/version.h>
#include <stripehost/commands/commands.h>

namespace {

struct Command {
  const char* name;
  int (*run)(const CommandArgs&, InterruptService&);
  const char* summary;
  InterruptPolicy interrupted;
};

const Command kCommands[] = {
    {"demo", runDemo, "filter a built-in test frame and write stripewash-demo.png", InterruptPolicy::StopNow},
    {"render", runRender, "filter PNG images or a frame sequence", InterruptPolicy::StopNow},
    // After the frame being written, so the next program gets whole frames.
    {"stream", runStream, "filter raw video frames from standard input to standard output",
     InterruptPolicy::StopAfterUnit},
    {"panel", runPanel, "edit a settings file in the module's options panel", InterruptPolicy::StopNow},
    {"settings", runSettings, "show a settings file as the options panel shows it, and what it draws",
     InterruptPolicy::ByDefault},
    {"info", runInfo, "show the module record, its servers and default settings", InterruptPolicy::ByDefault},
    // Its checks' processes, and a checker under wine, end with it.
    {"check", runCheck, "validate a module file against the host contract", InterruptPolicy::ByDefault},
    // Once every request under way is answered and every file being written is complete.
    {"preview", runPreview, "tune the settings by eye on frames in a browser page", InterruptPolicy::StopServing},
};

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: stripehost COMMAND [OPTIONS]\n\n"
               "Loads a filter module file (default: stripewash.p beside stripehost) through its\n"
               "exported record and drives it like the renderer does.\n\ncommands:\n");
  for (const Command& command : kCommands) std::fprintf(to, "  %-8s %s\n", command.name, command.summary);
  std::fprintf(to, "\n'stripehost COMMAND --help' explains one command; --version prints the version.\n");
}

// A command whose output could not be written failed, whatever it did
// besides: a report lost on a full disk must not read as success.
int withOutputWritten(const char* command, int exitCode) {
  const bool outputFailed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  const int cause = errno;
  if (outputFailed)
    std::fprintf(stderr, "stripehost %s: cannot write standard output: %s\n", command, std::strerror(cause));
  const bool errorsFailed = std::fflush(stderr) != 0 || std::ferror(stderr) != 0;
  return (outputFailed || errorsFailed) && exitCode == 0 ? 1 : exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    usage(stderr);
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0) {
    usage(stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::fputs(versionReport().c_str(), stdout);
    return 0;
  }
  const CommandArgs args(argv + 1, argv + argc);
  for (const Command& command : kCommands) {
    if (args[0] != command.name) continue;
    InterruptService interrupts(command.interrupted);
    int exitCode = 1;
    try {
      exitCode = command.run(args, interrupts);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "stripehost %s: %s\n", command.name, error.what());
    }
    exitCode = withOutputWritten(command.name, exitCode);
    interrupts.endIfInterrupted();
    return exitCode;
  }
  std::fprintf(stderr, "stripehost: unknown command '%s'\n\n", argv[1]);
  usage(stderr);
  return 2;
}
