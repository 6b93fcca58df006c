// A check's result as it travels from the check's process to the runner:
// length-prefixed fields.
#pragma once

#include <string>

#include "check.h"
#include "check_result.h"

#include <functional>

std::string encodeResult(const CheckResult& result);
// False unless the text is a whole passed, warning or failed result (after
// the cases named on the way, the last of which it keeps).
bool decodeResult(const std::string& in, CheckResult& result);

// A case the check names before it runs it travels ahead of the result, so
// that a crash or a hang in it can be reported with its name; an empty name
// says the check is between cases.
std::string encodeCase(const std::string& name);
// The case under way when what has arrived so far was written; empty when
// none was.
std::string lastCaseIn(const std::string& in);

// What the runner reports for a check's process once it has ended. ending
// says how: TimedOut with its limit, Crashed with its signal or exception,
// else an ordinary end; received is all the process wrote, and exitCode its
// exit code as a finding shows it.
CheckResult resultOfCheckProcess(CheckResult ending, const std::string& received, const std::string& exitCode);

// Runs the check in this process and catches what it reports; each case it
// names goes to onCase as it starts, and an empty name as it ends.
CheckResult runCheckInThisProcess(const Check& check, const std::string& modulePath, const CheckOptions& options,
                                  const std::function<void(const std::string&)>& onCase);
