/*
 * Picks checks out of the catalogue and runs them one after another through runIsolated, putting a
 * skipped result in place of a check whose gate failed. selectChecks hands out pointers into the
 * catalogue, and runCheckSession compares those addresses with the catalogue's entries to find
 * where a check's gates end. Its list must therefore hold such pointers, in catalogue order. The
 * summary gathered on the way decides the exit code.
 */
#include "check_session.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "catalogue.h"
#include "check_report.h"

std::vector<const Check*> selectChecks(const std::vector<std::string>& names, std::vector<std::string>& unknown) {
  const std::vector<Check>& catalogue = checkCatalogue();
  std::vector<const Check*> checks;
  // As sets, a name given twice counts once, and unknown is filled in sorted order, not in the
  // order given.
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

// A warning counts as a pass, so a gate that only warns skips nothing.
bool passedOrWarned(const CheckResult& result) {
  return result.status == CheckResult::Passed || result.status == CheckResult::Warning;
}

// Whether a gate's failure skips check.
bool skips(const Check& gate, const Check& check) {
  switch (gate.gate) {
    case Gate::None: return false;
    case Gate::SkipsEveryLaterCheck: return true;
    // Checks of the group "file" still run after this kind of gate has failed.
    case Gate::SkipsLaterModuleChecks: return std::strcmp(check.group, "file") != 0;
  }
  return false;
}

}  // namespace

int runCheckSession(const CheckRequest& request, const std::vector<const Check*>& checks,
                    const CheckProgram& program) {
  const std::string& shown = request.shownPath.empty() ? request.modulePath : request.shownPath;
  if (!request.json) std::printf("checking %s\n", shown.c_str());
  RunSummary summary;
  std::vector<const Check*> reported;
  std::vector<CheckResult> results;
  auto report = [&](const Check& check, const CheckResult& result) {
    // Both vectors grow together: a result's index is its check's.
    reported.push_back(&check);
    results.push_back(result);
    summary.add(result);
    if (!request.json) printResultLine(stdout, check, result);
  };
  // Each gate runs when first needed, and is reported, if not asked for,
  // only when it fails.
  std::map<const Check*, bool> gatePassed;
  // The verdict is remembered, so a failing gate that holds back five checks runs and is reported
  // once.
  auto passes = [&](const Check& gate) {
    const auto known = gatePassed.find(&gate);
    if (known != gatePassed.end()) return known->second;
    const CheckResult result = runIsolated(gate, request.modulePath, request.timeLimitSeconds, request.options.memoryLimitBytes, program);
    if (!passedOrWarned(result)) report(gate, result);
    return gatePassed[&gate] = passedOrWarned(result);
  };
  for (const Check* check : checks) {
    const char* skippedBecause = nullptr;
    // A gate is judged only by those before it.
    for (const Check& gate : checkCatalogue()) {
      if (&gate == check) break;
      // With gates A and B before check C, and only C asked for: A passes unseen, B fails and is
      // reported, then C is reported as skipped with B's reason.
      if (skips(gate, *check) && !passes(gate)) {
        skippedBecause = gate.skipReason;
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
    const CheckResult result = runIsolated(*check, request.modulePath, request.timeLimitSeconds, request.options.memoryLimitBytes,
                                           program);
    // Spares passes a second run of a gate that was itself asked for.
    if (check->gate != Gate::None) gatePassed[check] = passedOrWarned(result);
    report(*check, result);
  }
  if (request.json)
    printJson(stdout, shown, reported, results, summary);
  else
    printSummaryLine(stdout, summary);
  return summary.clean() ? 0 : 1;
}
