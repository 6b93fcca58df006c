// Runs a check in a child process of its own, so that a module that crashes
// or hangs is reported as such and the run goes on.
#pragma once

#include <string>

#include "check.h"
#include "check_result.h"

// Forks, loads modulePath in the child and runs the check there; the child
// is killed once timeLimitSeconds (times the check's scale) have passed.
CheckResult runIsolated(const Check& check, const std::string& modulePath, double timeLimitSeconds);
