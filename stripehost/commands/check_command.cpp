// stripehost check: runs the catalogue of checks against a module file, each
// in a process of its own, and reports one line per check. A Windows DLL is
// checked by the Windows build of the checker under wine, in the same form.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include <stripehost/check/check_front_end.h>
#include <stripehost/check/wine_checker.h>
#include <stripehost/cli/command_line.h>
#include <stripehost/cli/number_options.h>
#include <stripehost/module_file/module_file.h>

#include "commands.h"

int runCheck(const CommandArgs& args, InterruptService&) {
  CLI::App app("Checks that a module file keeps the host contract. Each check runs in a child process of its own\n"
               "with a time limit and ends passed, warning, failed, crashed or timed out; the exit code is 0 only\n"
               "when none failed, crashed or timed out. A Windows DLL (i386 or x86-64) is checked by the Windows\n"
               "build of the checker under wine or wine64.",
               "stripehost check");
  CheckInvocation invocation;
  CheckRequest& request = invocation.request;
  std::string checkerPath;
  addModuleArgument(app, request.modulePath, "the module file, as --module does; give it before --only");
  app.add_flag("--list", invocation.list, "list the checks and their groups (as JSON with --json), and exit");
  app.add_option("--only", invocation.only,
                 "run only these checks or groups (names from --list; repeat, or separate by commas)")
      ->delimiter(',')
      ->expected(1, INT_MAX);
  app.add_flag("--json", request.json, "print the results as JSON");
  // NaN would pass any comparison-based test and turn the limit off.
  app.add_option("--timeout", request.timeLimitSeconds, "seconds each check may take (the speed check six times that)")
      ->transform(realNumberIn(0.001, 86400));
  app.add_option("--speed-limit", request.options.speedLimit,
                 "the largest ratio of the module's process to a pass-through over a 3840x2160 frame that passes")
      ->transform(realNumberIn(0.001, 1000000));
  app.add_option("--memory-limit", request.options.memoryLimitBytes,
                 "memory each check's process may hold, e.g. 2GB; a process that holds more is ended")
      ->default_str("2GB")
      ->transform(CLI::AsSizeValue(false))
      ->check(CLI::Validator(
          [](std::string& bytes) {
            return std::strtoull(bytes.c_str(), nullptr, 10) >= (uint64_t{1} << 20)
                       ? std::string()
                       : std::string("a memory limit below 1MB leaves no room for the check");
          },
          "at least 1MB"));
  app.add_option("--checker", checkerPath,
                 "the Windows checker for a DLL (default: stripehost-check-win32.exe or -win64.exe beside stripehost)");
  // The check's own process: stripehost check --run-one-check NAME MODULE.
  app.add_option(kRunOneCheck, invocation.oneCheck)->group("");
  if (const int exitCode = parseCommandLine(app, args); exitCode >= 0) return exitCode;

  return runChecker(invocation, {"check"}, [&checkerPath](const CheckInvocation& run) -> std::optional<int> {
    if (!isWindowsModule(run.request.modulePath)) return std::nullopt;
    return runWindowsChecker("check", run.request.modulePath, checkerPath, runWords(run));
  });
}
