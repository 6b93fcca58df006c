// stripehost check: runs the catalogue of checks against a module file, each
// in a process of its own, and reports one line per check.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>

#include <stripehost/check/catalogue.h>
#include <stripehost/check/check_report.h>
#include <stripehost/check/check_runner.h>
#include "command_line.h"
#include "commands.h"

namespace {

bool isWindowsImage(const std::string& path) {
  char magic[2] = {0, 0};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  const size_t got = std::fread(magic, 1, sizeof magic, file);
  std::fclose(file);
  return got == 2 && magic[0] == 'M' && magic[1] == 'Z';
}

// The checks named, by their own name or their group's, in catalogue order;
// unknown names are returned in unknown.
std::vector<const Check*> selected(const std::vector<std::string>& names, std::vector<std::string>& unknown) {
  const std::vector<Check>& catalogue = checkCatalogue();
  std::vector<const Check*> checks;
  std::set<std::string> wanted(names.begin(), names.end());
  std::set<std::string> matched;
  for (const Check& check : catalogue) {
    const bool byName = wanted.count(check.name) != 0, byGroup = wanted.count(check.group) != 0;
    if (byName) matched.insert(check.name);
    if (byGroup) matched.insert(check.group);
    if (names.empty() || byName || byGroup) checks.push_back(&check);
  }
  for (const std::string& name : wanted)
    if (matched.count(name) == 0) unknown.push_back(name);
  return checks;
}

}  // namespace

int runCheck(const CommandArgs& args) {
  CLI::App app("Checks that a module file keeps the host contract. Each check runs in a child process of its own\n"
               "with a time limit and ends passed, warning, failed, crashed or timed out; the exit code is 0 only\n"
               "when none failed, crashed or timed out.",
               "stripehost check");
  std::string modulePath;
  bool list = false, json = false;
  std::vector<std::string> only;
  double timeLimit = 10.0;
  addModuleOption(app, modulePath);
  app.add_option("MODULE", modulePath, "the module file, as --module does; give it before --only");
  app.add_flag("--list", list, "list the checks and their groups, and exit");
  app.add_option("--only", only, "run only these checks or groups (names from --list; repeat, or separate by commas)")
      ->delimiter(',')
      ->expected(1, INT_MAX);
  app.add_flag("--json", json, "print the results as JSON");
  app.add_option("--timeout", timeLimit, "seconds each check may take (the speed check six times that)")
      ->check(CLI::PositiveNumber);

  if (const int exitCode = parseCommandLine(app, args); exitCode >= 0) return exitCode;

  if (list) {
    printCatalogue(stdout, checkCatalogue());
    return 0;
  }
  std::vector<std::string> unknown;
  const std::vector<const Check*> checks = selected(only, unknown);
  if (!unknown.empty()) {
    for (const std::string& name : unknown)
      std::fprintf(stderr, "stripehost check: no check or group named '%s' (see --list)\n", name.c_str());
    return 2;
  }
  if (access(modulePath.c_str(), R_OK) != 0) {
    std::fprintf(stderr, "stripehost check: cannot read %s: %s\n", modulePath.c_str(), std::strerror(errno));
    return 2;
  }
  if (isWindowsImage(modulePath)) {
    std::fprintf(stderr,
                 "stripehost check: %s is a Windows DLL; this stripehost loads this machine's shared objects "
                 "(build the module natively to check it)\n",
                 modulePath.c_str());
    return 2;
  }
  if (!json) std::printf("checking %s\n", modulePath.c_str());
  RunSummary summary;
  std::vector<CheckResult> results;
  for (const Check* check : checks) {
    results.push_back(runIsolated(*check, modulePath, timeLimit));
    summary.add(results.back());
    if (!json) printResultLine(stdout, *check, results.back());
  }
  if (json)
    printJson(stdout, modulePath, checks, results, summary);
  else
    printSummaryLine(stdout, summary);
  return summary.clean() ? 0 : 1;
}
