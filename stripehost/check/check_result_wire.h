// A check's result as it travels from the check's process to the runner:
// messages of length-prefixed fields, each sealed with a secret the runner
// gave the process before the module was loaded. The module's own code runs
// in that process and can write into the result's channel, but it cannot
// know the seal, so nothing it writes is taken for the check's word.
#pragma once

#include <string>

#include "check.h"
#include "check_result.h"

#include <functional>

// The seal's length in characters (hexadecimal digits).
inline constexpr size_t kResultSealLength = 32;

// A fresh seal from the system's source of randomness; empty when there is
// none to be had. Each runner draws the bytes its system's way and makes
// them a seal with sealOf.
std::string newResultSeal();
std::string sealOf(const unsigned char* random, size_t count);

std::string encodeResult(const CheckResult& result, const std::string& seal);

// A case the check names before it runs it travels ahead of the result, so
// that a crash or a hang in it can be reported with its name; an empty name
// says the check is between cases.
std::string encodeCase(const std::string& name, const std::string& seal);

// What the runner made of the bytes that came.
struct ReceivedMessages {
  bool hasResult = false;
  CheckResult result;     // when hasResult: the result, its notes and status
  std::string lastCase;   // the case under way when the last sealed message was written
  bool foreign = false;   // bytes came that are not a message sealed with the seal
  std::string foreignStart;  // the first of them, for the report
};
ReceivedMessages readMessages(const std::string& in, const std::string& seal);

// What the runner reports for a check's process once it has ended. ending
// says how: TimedOut with its limit, Crashed with its signal or exception,
// else an ordinary end; received is all the process wrote into its result
// channel, named channel in a finding, and exitCode its exit code as a
// finding shows it.
CheckResult resultOfCheckProcess(CheckResult ending, const std::string& received, const std::string& seal,
                                 const std::string& channel, const std::string& exitCode);

// The runner's own findings, the same on every system: the process went
// past the memory limit (limit and what came, in words), or a process it
// started was still running when it ended.
void wentPastTheMemoryLimit(CheckResult& result, const std::string& limit, const std::string& came);
void startedAProcessThatOutlivedTheCheck(CheckResult& result, const std::string& came);

// Runs the check in this process and catches what it reports; each case it
// names goes to onCase as it starts, and an empty name as it ends.
CheckResult runCheckInThisProcess(const Check& check, const std::string& modulePath, const CheckOptions& options,
                                  const std::function<void(const std::string&)>& onCase);
