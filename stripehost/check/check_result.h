// What became of one check.
#pragma once

#include <string>
#include <vector>

struct CheckResult {
  enum Status { Passed, Warning, Failed, Crashed, TimedOut, Skipped };
  Status status = Passed;
  std::string what, expected, came, hint;  // Failed; what alone: why Skipped
  std::string lastCase;                    // the case the check last named, for a crash or a hang
  int signal = 0;                          // Crashed, on Linux
  unsigned long exception = 0;             // Crashed, on Windows: the exception's code
  double timeLimitSeconds = 0;             // TimedOut
  double seconds = 0;                      // how long the check's process ran
  std::vector<std::string> notes;
};

// "passed", "warning", "failed", "crashed", "timed out", "skipped".
const char* statusName(CheckResult::Status status);
