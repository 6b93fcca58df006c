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
// that a crash or a hang in it can be reported with its name.
std::string encodeCase(const std::string& name);
// The last case named in what has arrived so far.
std::string lastCaseIn(const std::string& in);

// What the runner reports for a check's process once it has ended. ending
// says how: TimedOut with its limit, Crashed with its signal or exception,
// else an ordinary end; received is all the process wrote, and exitCode its
// exit code as a finding shows it.
CheckResult resultOfCheckProcess(CheckResult ending, const std::string& received, const std::string& exitCode);

// Runs the check in this process and catches what it reports; each case it
// names goes to onCase as it starts.
CheckResult runCheckInThisProcess(const Check& check, const std::string& modulePath,
                                  const std::function<void(const std::string&)>& onCase);

// The catalogue's check of that name, or null.
const Check* findCheck(const std::string& name);
