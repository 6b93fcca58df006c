#include "command_line.h"

#include <cstdio>

#include <facts/module_facts.h>
#include <stripehost/process/program_path.h>

std::string defaultModulePath() { return besideThisProgram(kModuleFileName); }

int parseCommandLine(CLI::App& app, const CommandArgs& args, int usageExit) {
  std::vector<const char*> argv;
  argv.reserve(args.size());
  for (const std::string& word : args) argv.push_back(word.c_str());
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
  modulePath = defaultModulePath();
  app.add_option("--module", modulePath, "module file to load")->capture_default_str();
}
