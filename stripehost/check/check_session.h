// One run of stripehost check: the checks chosen by name or group, each run
// in its own process, and the report. Shared by stripehost and the Windows
// build of the checker, so both report in one form.
#pragma once

#include <string>
#include <vector>

#include "check.h"
#include "check_runner.h"

struct CheckRequest {
  std::string modulePath;  // the file the checks load
  std::string shownPath;   // the name the report gives it; empty: modulePath
  bool json = false;
  double timeLimitSeconds = 10.0;
  CheckOptions options;
};

// The checks named, by their own name or their group's, in catalogue order
// (all for no names); names that match nothing are put in unknown.
std::vector<const Check*> selectChecks(const std::vector<std::string>& names, std::vector<std::string>& unknown);

// Runs the checks and prints one line each and a summary, or JSON. Returns
// 0 when none failed, crashed or timed out, else 1. A gate that does not
// pass skips the checks after it (see Gate), and is reported, if not asked
// for, only then.
int runCheckSession(const CheckRequest& request, const std::vector<const Check*>& checks,
                    const CheckProgram& program);
