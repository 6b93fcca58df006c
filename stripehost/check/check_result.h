// What became of one check.
#pragma once

#include <string>
#include <vector>

struct CheckResult {
  enum Status { Passed, Warning, Failed, Crashed, TimedOut };
  Status status = Passed;
  std::string what, expected, came, hint;  // Failed
  int signal = 0;                          // Crashed, on Linux
  unsigned long exception = 0;             // Crashed, on Windows: the exception's code
  double timeLimitSeconds = 0;             // TimedOut
  double seconds = 0;                      // how long the check's process ran
  std::vector<std::string> notes;
};

// "passed", "warning", "failed", "crashed", "timed out".
const char* statusName(CheckResult::Status status);
