// stripehost check: runs the catalogue of checks against a module file, each
// in a process of its own, and reports one line per check. A Windows DLL is
// checked by the Windows build of the checker under wine, in the same form.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <stripehost/check/catalogue.h>
#include <stripehost/check/check_report.h>
#include <stripehost/check/check_runner.h>
#include <stripehost/check/check_session.h>
#include "command_line.h"
#include "commands.h"
#include "number_options.h"
#include "windows_checker.h"

namespace {

std::string exactText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string joined(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ",") + name;
  return list;
}

}  // namespace

int runCheck(const CommandArgs& args) {
  CLI::App app("Checks that a module file keeps the host contract. Each check runs in a child process of its own\n"
               "with a time limit and ends passed, warning, failed, crashed or timed out; the exit code is 0 only\n"
               "when none failed, crashed or timed out. A Windows DLL (i386 or x86-64) is checked by the Windows\n"
               "build of the checker under wine or wine64.",
               "stripehost check");
  CheckRequest request;
  std::string checkerPath, oneCheck;
  bool list = false;
  std::vector<std::string> only;
  addModuleOption(app, request.modulePath);
  app.add_option("MODULE", request.modulePath, "the module file, as --module does; give it before --only");
  app.add_flag("--list", list, "list the checks and their groups (as JSON with --json), and exit");
  app.add_option("--only", only, "run only these checks or groups (names from --list; repeat, or separate by commas)")
      ->delimiter(',')
      ->expected(1, INT_MAX);
  app.add_flag("--json", request.json, "print the results as JSON");
  // NaN would pass any comparison-based test and turn the limit off.
  app.add_option("--timeout", request.timeLimitSeconds, "seconds each check may take (the speed check six times that)")
      ->transform(realNumberIn(0.001, 86400));
  app.add_option("--speed-limit", request.speedLimit,
                 "the largest ratio of the module's process to a pass-through over a 3840x2160 frame that passes")
      ->transform(realNumberIn(0.001, 1000000));
  app.add_option("--checker", checkerPath,
                 "the Windows checker for a DLL (default: stripehost-check-win32.exe or -win64.exe beside stripehost)");
  // The check's own process: stripehost check --run-one-check NAME MODULE.
  app.add_option(kRunOneCheck, oneCheck)->group("");

  if (const int exitCode = parseCommandLine(app, args); exitCode >= 0) return exitCode;
  checkOptions().speedLimit = request.speedLimit;
  if (!oneCheck.empty()) runOneCheckHere(oneCheck, request.modulePath);

  if (list) {
    if (request.json)
      printCatalogueJson(stdout, checkCatalogue());
    else
      printCatalogue(stdout, checkCatalogue());
    return 0;
  }
  std::vector<std::string> unknown;
  const std::vector<const Check*> checks = selectChecks(only, unknown);
  if (!unknown.empty()) {
    for (const std::string& name : unknown)
      std::fprintf(stderr, "stripehost check: no check or group named '%s' (see --list)\n", name.c_str());
    return 2;
  }
  if (access(request.modulePath.c_str(), R_OK) != 0) {
    std::fprintf(stderr, "stripehost check: cannot read %s: %s\n", request.modulePath.c_str(), std::strerror(errno));
    return 2;
  }
  if (isWindowsModule(request.modulePath)) {
    std::vector<std::string> words{"--timeout", std::to_string(request.timeLimitSeconds), "--speed-limit",
                                   exactText(request.speedLimit)};
    if (request.json) words.push_back("--json");
    if (!only.empty()) words.insert(words.end(), {"--only", joined(only)});
    return runWindowsChecker("check", request.modulePath, checkerPath, words);
  }
  // The check's process is told the limit too.
  return runCheckSession(request, checks,
                         CheckProgram{runningProgramPath(), {"check", "--speed-limit", exactText(request.speedLimit)}});
}
