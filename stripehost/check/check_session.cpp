#include "check_session.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "catalogue.h"
#include "check_report.h"
#include "check_result_wire.h"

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

namespace {

// Checks the others depend on, in catalogue order: when one fails, the
// checks after it are skipped (only those outside the file group, for the
// last). Each runs when first needed, and is reported, if not asked for,
// only when it fails.
struct Gate {
  const char* name;
  bool fileChecksToo;
  const char* reason;
};

const Gate kGates[] = {
    {"file-machine", true, "the file is not a library for this machine (see file-machine)"},
    {"file-loads-now", true, "the file does not load (see file-loads-now)"},
    {"file-is-a-module", false, "the host does not accept the file as a module (see file-is-a-module)"},
};

bool passedOrWarned(const CheckResult& result) {
  return result.status == CheckResult::Passed || result.status == CheckResult::Warning;
}

}  // namespace

int runCheckSession(const CheckRequest& request, const std::vector<const Check*>& checks,
                    const CheckProgram& program) {
  checkOptions().speedLimit = request.speedLimit;
  const std::string& shown = request.shownPath.empty() ? request.modulePath : request.shownPath;
  if (!request.json) std::printf("checking %s\n", shown.c_str());
  RunSummary summary;
  std::vector<const Check*> reported;
  std::vector<CheckResult> results;
  auto report = [&](const Check& check, const CheckResult& result) {
    reported.push_back(&check);
    results.push_back(result);
    summary.add(result);
    if (!request.json) printResultLine(stdout, check, result);
  };
  std::map<std::string, bool> gatePassed;
  auto passes = [&](const Check& gate) {
    const auto known = gatePassed.find(gate.name);
    if (known != gatePassed.end()) return known->second;
    const CheckResult result = runIsolated(gate, request.modulePath, request.timeLimitSeconds, program);
    if (!passedOrWarned(result)) report(gate, result);
    return gatePassed[gate.name] = passedOrWarned(result);
  };
  for (const Check* check : checks) {
    const char* skippedBecause = nullptr;
    for (const Gate& gate : kGates) {
      if (check->name == std::string(gate.name)) break;  // a gate is judged only by those before it
      if (!gate.fileChecksToo && std::strcmp(check->group, "file") == 0) continue;
      const Check* gateCheck = findCheck(gate.name);
      if (gateCheck != nullptr && !passes(*gateCheck)) {
        skippedBecause = gate.reason;
        break;
      }
    }
    if (skippedBecause != nullptr) {
      CheckResult skipped;
      skipped.status = CheckResult::Skipped;
      skipped.what = skippedBecause;
      report(*check, skipped);
      continue;
    }
    const CheckResult result = runIsolated(*check, request.modulePath, request.timeLimitSeconds, program);
    for (const Gate& gate : kGates)
      if (check->name == std::string(gate.name)) gatePassed[gate.name] = passedOrWarned(result);
    report(*check, result);
  }
  if (request.json)
    printJson(stdout, shown, reported, results, summary);
  else
    printSummaryLine(stdout, summary);
  return summary.clean() ? 0 : 1;
}
