#include "check_session.h"

#include <cstdio>
#include <set>

#include "catalogue.h"
#include "check_report.h"

std::vector<const Check*> selectChecks(const std::vector<std::string>& names, std::vector<std::string>& unknown) {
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

int runCheckSession(const CheckRequest& request, const std::vector<const Check*>& checks,
                    const CheckProgram& program) {
  const std::string& shown = request.shownPath.empty() ? request.modulePath : request.shownPath;
  if (!request.json) std::printf("checking %s\n", shown.c_str());
  RunSummary summary;
  std::vector<CheckResult> results;
  for (const Check* check : checks) {
    results.push_back(runIsolated(*check, request.modulePath, request.timeLimitSeconds, program));
    summary.add(results.back());
    if (!request.json) printResultLine(stdout, *check, results.back());
  }
  if (request.json)
    printJson(stdout, shown, checks, results, summary);
  else
    printSummaryLine(stdout, summary);
  return summary.clean() ? 0 : 1;
}
