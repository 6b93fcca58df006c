// What stripehost check and the Windows build of the checker do once their
// words are parsed: the one-check mode, the list, or a run of the chosen
// checks, each in a process of its own started again from the same program.
// Both report in one form and refuse the same things.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check_session.h"

struct CheckInvocation {
  CheckRequest request;
  bool list = false;
  std::vector<std::string> only;  // check or group names; none: every check
  std::string oneCheck;           // the hidden one-check mode: the check to run here
};

// The words that tell a checker the run's options.
std::vector<std::string> optionWords(const CheckOptions& options);

// The words that ask another checker for the same run: the time limit, the
// options, JSON and the names chosen.
std::vector<std::string> runWords(const CheckInvocation& invocation);

// Takes over a run this program cannot make itself (a module for another
// machine): its exit code, or nothing to go on here.
using CheckHandoff = std::function<std::optional<int>(const CheckInvocation&)>;

// The exit code: 0 when nothing failed, 1 when something did, 2 for names
// or a module that cannot be used. leadingWords start the program's own
// command line for a check's process ("check" for stripehost).
int runChecker(const CheckInvocation& invocation, const std::vector<std::string>& leadingWords,
               const CheckHandoff& handoff = {});
