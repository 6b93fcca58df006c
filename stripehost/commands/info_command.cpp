// stripehost info: what a host learns from the module file. A Windows DLL is
// opened by the Windows build of the checker under wine.
#include <stripehost/check/module_info.h>
#include <stripehost/check/wine_checker.h>
#include <stripehost/cli/command_line.h>
#include <stripehost/module_file/module_file.h>
#include <stripehost/module_file/regular_file.h>
#include <stripehost/process/program_path.h>

#include <cstdio>

#include "commands.h"

// Parses the options, then sends the module file down one of three paths: a single named check in
// this process, the Windows checker under wine, or the report made by this host. Refusals of the
// path itself come before the choice between the last two.
int runInfo(const CommandArgs& args, InterruptService&) {
  CLI::App app("Shows the module file's format and machine (with its build id, or a DLL's version resource),\n"
               "the module record, its servers, the filter's description line and the text of its default\n"
               "settings record. A Windows DLL (i386 or x86-64) is opened by the Windows build of the\n"
               "checker under wine or wine64.",
               "stripehost info");
  std::string modulePath, checkerPath, oneCheck;
  bool json = false;
  addModuleArgument(app, modulePath, "the module file, as --module does");
  app.add_flag("--json", json, "print the facts as one JSON object");
  app.add_option("--checker", checkerPath,
                 "the Windows checker for a DLL (default: stripehost-check-win32.exe or -win64.exe beside stripehost)");
  // The process that gathers the facts: stripehost info --run-one-check NAME MODULE.
  app.add_option(kRunOneCheck, oneCheck)->group("");
  if (const int exit = parseCommandLine(app, args); exit >= 0) return exit;

  // Handled ahead of the path tests and the wine branch, which belong to the parent's run.
  if (!oneCheck.empty()) runOneCheckHere(oneCheck, modulePath, CheckOptions{});
  if (const std::string refusal = notAModuleFile(modulePath); !refusal.empty()) {
    std::fprintf(stderr, "stripehost info: %s\n", refusal.c_str());
    return 1;
  }
  if (isWindowsModule(modulePath)) {
    // The words are rebuilt for the checker, so an option it should honour has to be added here as
    // well.
    std::vector<std::string> words{"info"};
    if (json) words.emplace_back("--json");
    // No value means the Windows headers could not be read, and control falls through to the
    // report below; a value of any kind, 0 included, ends the command.
    if (const std::optional<int> exitCode = runWindowsChecker("info", modulePath, checkerPath, words))
      return *exitCode;
  }
  // The program is handed its own path and the word info, so that the facts can be gathered by a
  // child running this same command.
  return printModuleInfo(modulePath, modulePath, "stripehost info", json,
                         CheckProgram{runningProgramPath(), {"info"}});
}
