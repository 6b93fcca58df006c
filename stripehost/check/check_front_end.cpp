/*
 * Turns a parsed invocation into a single check in this process, a printed catalogue, or a session
 * over the chosen checks. Unknown names and unreadable modules are refused with exit code 2 before
 * a handoff or a session begins. The word builders write options back as command-line words, for
 * the processes of single checks and for another checker that makes the run instead.
 */
#include "check_front_end.h"

#include <stripehost/module_file/regular_file.h>
#include <stripehost/process/program_path.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "catalogue.h"
#include "check_report.h"

namespace {

std::string exactText(double value) {
  // Seventeen significant digits bring a double back unchanged when the other process parses it:
  // 0.1 travels as 0.10000000000000001.
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string joined(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ",") + name;
  return list;
}

}  // namespace

std::vector<std::string> optionWords(const CheckOptions& options) {
  return {"--speed-limit", exactText(options.speedLimit), "--memory-limit", std::to_string(options.memoryLimitBytes)};
}

std::vector<std::string> runWords(const CheckInvocation& invocation) {
  std::vector<std::string> words{"--timeout", exactText(invocation.request.timeLimitSeconds)};
  for (const std::string& word : optionWords(invocation.request.options)) words.push_back(word);
  // Words are added only where they change something: with no names chosen --only is left out,
  // which means every check. Several names travel as one word, joined by commas.
  if (invocation.request.json) words.push_back("--json");
  if (!invocation.only.empty()) words.insert(words.end(), {"--only", joined(invocation.only)});
  return words;
}

int runChecker(const CheckInvocation& invocation, const std::vector<std::string>& leadingWords,
               const CheckHandoff& handoff) {
  const CheckRequest& request = invocation.request;
  if (!invocation.oneCheck.empty()) runOneCheckHere(invocation.oneCheck, request.modulePath, request.options);
  if (invocation.list) {
    if (request.json)
      printCatalogueJson(stdout, checkCatalogue());
    else
      printCatalogue(stdout, checkCatalogue());
    return 0;
  }
  std::vector<std::string> unknown;
  const std::vector<const Check*> checks = selectChecks(invocation.only, unknown);
  // Every unknown name is reported before the run is refused, so one attempt shows all the
  // misspellings.
  for (const std::string& name : unknown)
    std::fprintf(stderr, "stripehost check: no check or group named '%s' (see --list)\n", name.c_str());
  if (!unknown.empty()) return 2;
  // Before anything opens it: a FIFO there would hold every reader.
  if (const std::string refusal = notAModuleFile(request.modulePath); !refusal.empty()) {
    std::fprintf(stderr, "stripehost check: %s\n", refusal.c_str());
    return 2;
  }
  if (std::FILE* module = std::fopen(request.modulePath.c_str(), "rb"); module != nullptr) {
    std::fclose(module);
  } else {
    std::fprintf(stderr, "stripehost check: cannot read %s: %s\n", request.modulePath.c_str(), std::strerror(errno));
    return 2;
  }
  // An empty handoff tests false and is passed over; one that returns no exit code leaves the run
  // to the code below.
  if (handoff)
    if (const std::optional<int> exitCode = handoff(invocation)) return *exitCode;
  std::vector<std::string> words = leadingWords;
  for (const std::string& word : optionWords(request.options)) words.push_back(word);
  return runCheckSession(request, checks, CheckProgram{runningProgramPath(), words});
}
