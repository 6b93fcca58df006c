// stripehost: a stand-in host that loads a filter module file and runs it
// on real images, the way the renderer would.
#include <cstdio>
#include <cstring>
#include <exception>

#include <stripehost/image/atomic_file.h>
#include <stripehost/commands/commands.h>

namespace {

struct Command {
  const char* name;
  int (*run)(const CommandArgs&);
  const char* summary;
};

const Command kCommands[] = {
    {"demo", runDemo, "filter a built-in test frame and write stripewash-demo.png"},
    {"render", runRender, "filter PNG images or a frame sequence"},
    {"panel", runPanel, "edit a settings file in the module's options panel"},
    {"info", runInfo, "show the module record, its servers and default settings"},
    {"check", runCheck, "validate a module file against the host contract"},
    {"preview", runPreview, "tune the settings by eye on frames in a browser page"},
};

void usage(std::FILE* to) {
  std::fprintf(to,
               "usage: stripehost COMMAND [OPTIONS]\n\n"
               "Loads a filter module file (default: stripewash.p beside stripehost) through its\n"
               "exported record and drives it like the renderer does.\n\ncommands:\n");
  for (const Command& command : kCommands) std::fprintf(to, "  %-8s %s\n", command.name, command.summary);
  std::fprintf(to, "\n'stripehost COMMAND --help' explains one command.\n");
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
  removeTemporaryFilesOnSignals();
  const CommandArgs args(argv + 1, argv + argc);
  for (const Command& command : kCommands) {
    if (args[0] != command.name) continue;
    try {
      return command.run(args);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "stripehost %s: %s\n", command.name, error.what());
      return 1;
    }
  }
  std::fprintf(stderr, "stripehost: unknown command '%s'\n\n", argv[1]);
  usage(stderr);
  return 2;
}
