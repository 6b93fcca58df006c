// stripehost-check: the validator built for Windows, so that stripehost can
// check a DLL where a Windows host would load it (under wine on Linux).
// stripehost runs it and passes its output on; its words are few and plain:
//   stripehost-check [--json] [--timeout SECONDS] [--speed-limit RATIO] [--memory-limit BYTES]
//                    [--only NAME[,NAME...]]... [--shown-as NAME] MODULE
//   stripehost-check info [--json] [--shown-as NAME] MODULE
//   stripehost-check --list [--json]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "check_front_end.h"
#include "module_info.h"

#include <stripehost/process/program_path.h>

namespace {

constexpr const char* kName = "stripehost-check";

int usage(const std::string& problem) {
  std::fprintf(stderr,
               "%s: %s\n"
               "usage: %s [--json] [--timeout SECONDS] [--speed-limit RATIO] [--memory-limit BYTES]\n"
               "          [--only NAME[,NAME...]]... [--shown-as NAME] MODULE\n"
               "       %s info [--json] [--shown-as NAME] MODULE\n"
               "       %s --list [--json]\n",
               kName, problem.c_str(), kName, kName, kName);
  return 2;
}

void splitInto(const std::string& list, std::vector<std::string>& names) {
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = list.find(',', start);
    const size_t end = comma == std::string::npos ? list.size() : comma;
    if (end > start) names.push_back(list.substr(start, end - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

bool positiveNumber(const std::string& text, double& value) {
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return !text.empty() && *end == '\0' && value > 0;
}

// A whole number of bytes, at least one megabyte.
bool byteCount(const std::string& text, uint64_t& value) {
  char* end = nullptr;
  value = std::strtoull(text.c_str(), &end, 10);
  return !text.empty() && text[0] >= '0' && text[0] <= '9' && *end == '\0' && value >= (uint64_t{1} << 20);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  bool info = false;
  CheckInvocation invocation;
  CheckRequest& request = invocation.request;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    const bool hasValue = i + 1 < words.size();
    if (i == 0 && word == "info") {
      info = true;
    } else if (word == "--list") {
      invocation.list = true;
    } else if (word == "--json") {
      request.json = true;
    } else if (word == "--timeout" && hasValue) {
      if (!positiveNumber(words[++i], request.timeLimitSeconds)) return usage("--timeout takes a positive number");
    } else if (word == "--speed-limit" && hasValue) {
      if (!positiveNumber(words[++i], request.options.speedLimit))
        return usage("--speed-limit takes a positive number");
    } else if (word == "--memory-limit" && hasValue) {
      if (!byteCount(words[++i], request.options.memoryLimitBytes))
        return usage("--memory-limit takes a whole number of bytes, at least 1048576");
    } else if (word == kRunOneCheck && i + 2 < words.size()) {
      // The check's own process: told the run's options first.
      invocation.oneCheck = words[i + 1];
      request.modulePath = words[i + 2];
      i += 2;
    } else if (word == "--only" && hasValue) {
      splitInto(words[++i], invocation.only);
    } else if (word == "--shown-as" && hasValue) {
      request.shownPath = words[++i];
    } else if (!word.empty() && word[0] == '-') {
      return usage("unknown option or missing value: " + word);
    } else if (request.modulePath.empty()) {
      request.modulePath = word;
    } else {
      return usage("one module only");
    }
  }
  if (invocation.oneCheck.empty() && !invocation.list && request.modulePath.empty()) return usage("no module named");
  if (info && invocation.oneCheck.empty())
    return printModuleInfo(request.modulePath, request.shownPath.empty() ? request.modulePath : request.shownPath,
                           "stripehost info", request.json, CheckProgram{runningProgramPath(), {"info"}});
  return runChecker(invocation, {});
}
