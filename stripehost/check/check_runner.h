// Runs a check in a process of its own, so that a module that crashes or
// hangs is reported as such and the run goes on. The process is the
// checking program started again in its hidden one-check mode (no fork, so
// the same runner works on Linux and on Windows).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "check_result.h"

// The word that starts the hidden mode: PROGRAM [leading words]
// --run-one-check NAME MODULE, the leading words carrying the run's options.
inline constexpr const char* kRunOneCheck = "--run-one-check";

// How the checking program starts itself again.
struct CheckProgram {
  std::string path;                      // the running program's file
  std::vector<std::string> leadingWords;  // e.g. the command's name
};

// Starts the program's one-check mode on modulePath and waits for its
// result; the process and every process it started are ended once
// timeLimitSeconds (times the check's scale) have passed, or once it holds
// more than memoryLimitBytes (0: no limit), and at its end.
CheckResult runIsolated(const Check& check, const std::string& modulePath, double timeLimitSeconds,
                        uint64_t memoryLimitBytes, const CheckProgram& program);

// The one-check mode: reads the result's seal from standard input, runs the
// named check here with the run's options and writes its sealed result to
// standard output, where runIsolated reads it; whatever the module prints
// goes to standard error. Ends the process.
[[noreturn]] void runOneCheckHere(const std::string& checkName, const std::string& modulePath,
                                  const CheckOptions& options);
