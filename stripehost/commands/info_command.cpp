// stripehost info: what a host learns from the module file. A Windows DLL is
// opened by the Windows build of the checker under wine.
#include <stripehost/check/module_info.h>
#include <stripehost/check/wine_checker.h>
#include <stripehost/cli/command_line.h>
#include <stripehost/module_file/module_file.h>
#include <stripehost/module_file/regular_file.h>

#include <cstdio>

#include "commands.h"

int runInfo(const CommandArgs& args, InterruptService&) {
  CLI::App app("Shows the module file's format and machine, the module record, its servers, the filter's\n"
               "description line and the text of its default settings record. A Windows DLL (i386 or\n"
               "x86-64) is opened by the Windows build of the checker under wine or wine64.",
               "stripehost info");
  std::string modulePath, checkerPath;
  addModuleOption(app, modulePath);
  app.add_option("MODULE", modulePath, "the module file, as --module does");
  app.add_option("--checker", checkerPath,
                 "the Windows checker for a DLL (default: stripehost-check-win32.exe or -win64.exe beside stripehost)");
  if (const int exit = parseCommandLine(app, args); exit >= 0) return exit;

  if (const std::string refusal = notAModuleFile(modulePath); !refusal.empty()) {
    std::fprintf(stderr, "stripehost info: %s\n", refusal.c_str());
    return 1;
  }
  if (isWindowsModule(modulePath)) return runWindowsChecker("info", modulePath, checkerPath, {"info"});
  return printModuleInfo(modulePath, modulePath, "stripehost info");
}
