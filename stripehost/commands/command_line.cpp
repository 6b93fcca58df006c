/*
 * Finds the default module file beside the running program and parses a command's words with
 * CLI11. parseCommandLine gives -1 to go on or an exit code to stop with, so a command adds its
 * options before calling it.
 */
#include "command_line.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <vector>

std::string defaultModulePath() {
  char self[PATH_MAX];
  // readlink writes no terminator, so the string below is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return "stripewash.p";
  std::string folder(self, static_cast<size_t>(length));
  // The last slash is kept: /opt/bin/stripehost leaves /opt/bin/.
  folder.erase(folder.find_last_of('/') + 1);
  return folder + "stripewash.p";
}

int parseCommandLine(CLI::App& app, const CommandArgs& args, int usageExit) {
  std::vector<const char*> argv;
  argv.reserve(args.size());
  for (const std::string& word : args) argv.push_back(word.c_str());
  // CallForHelp derives from ParseError and must be caught before it.
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& error) {
    std::fprintf(stderr, "%s: %s\nRun '%s --help' for the options.\n", app.get_name().c_str(), error.what(),
                 app.get_name().c_str());
    return usageExit;
  }
  return -1;
}

void addModuleOption(CLI::App& app, std::string& modulePath) {
  // Has to come first: capture_default_str copies the value of that moment into the help.
  modulePath = defaultModulePath();
  app.add_option("--module", modulePath, "module file to load")->capture_default_str();
}
