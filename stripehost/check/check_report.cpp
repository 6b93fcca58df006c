/*
 * Writes the results of a run as text, one line per check and a closing summary, or as one JSON
 * document. findingOf words a result for the text form, while printJson writes its parts as
 * separate fields, so a program need not take sentences apart. Both describe a crash through
 * signalName and exceptionName and pick the details by the result's status. The catalogue printers
 * describe checks and need no results.
 */
#include "check_report.h"

#include <stripehost/text/json_text.h>

#include <csignal>
#include <cstring>

namespace {

// The number is always there, and the names are added where the system knows them: on Linux 11
// gives "signal 11 (SIGSEGV, Segmentation fault)". On Windows the number stands alone.
std::string signalName(int signal) {
  std::string name = "signal " + std::to_string(signal);
#if !defined(_WIN32)
  const char* abbreviation = sigabbrev_np(signal);
  const char* description = strsignal(signal);
  if (abbreviation != nullptr) {
    name += std::string(" (SIG") + abbreviation;
    if (description != nullptr) name += std::string(", ") + description;
    name += ")";
  }
#endif
  return name;
}

// A Windows exception code, with the name of the common ones.
std::string exceptionName(unsigned long code) {
  char text[64];
  std::snprintf(text, sizeof text, "exception 0x%08lx", code);
  std::string name = text;
  switch (code) {
    case 0xC0000005ul: return name + " (access violation)";
    case 0xC00000FDul: return name + " (stack overflow)";
    case 0xC000001Dul: return name + " (illegal instruction)";
    case 0xC0000094ul: return name + " (integer division by zero)";
    case 0xC0000409ul: return name + " (stack buffer overrun)";
    case 0xC0000374ul: return name + " (heap corruption)";
    default: return name;
  }
}

std::string crashName(const CheckResult& result) {
  // A code other than 0 marks a Windows exception; with 0 the crash is told by its signal.
  // printJson draws the same line.
  return result.exception != 0 ? exceptionName(result.exception) : signalName(result.signal);
}

std::string duringCase(const CheckResult& result) {
  return result.lastCase.empty() ? std::string() : " (during " + result.lastCase + ")";
}

}  // namespace

// An empty part is left out together with its label: what "size", expected "4", came "3" and no
// hint give "size: expected 4, came 3". The notes of a failed check are not in this text;
// printJson carries them.
std::string findingOf(const CheckResult& result) {
  switch (result.status) {
    case CheckResult::Failed: {
      std::string text = result.what;
      if (!result.expected.empty()) text += ": expected " + result.expected;
      if (!result.came.empty()) text += ", came " + result.came;
      if (!result.hint.empty()) text += " (hint: " + result.hint + ")";
      return text;
    }
    case CheckResult::Crashed: return "the module killed the host with " + crashName(result) + duringCase(result);
    case CheckResult::TimedOut: {
      char seconds[32];
      // %g writes no needless zeros: 10.0 gives "10" and 2.5 gives "2.5".
      std::snprintf(seconds, sizeof seconds, "%g", result.timeLimitSeconds);
      return std::string("no result within ") + seconds + " s: the module does not return" + duringCase(result);
    }
    case CheckResult::Skipped: return result.what;
    default: break;
  }
  std::string text;
  // Passed and Warning come here. Their notes are joined with semicolons, and without notes the
  // finding is empty, so printResultLine leaves out the colon too.
  for (const std::string& note : result.notes) text += (text.empty() ? "" : "; ") + note;
  return text;
}

namespace {

std::string json(const std::string& text) { return jsonString(text); }

}  // namespace

const char* statusName(CheckResult::Status status) {
  // With no default case, a compiler can point out a status added to the enum but not here. The
  // words also go into the JSON, so changing one changes what programs read.
  switch (status) {
    case CheckResult::Passed: return "passed";
    case CheckResult::Warning: return "warning";
    case CheckResult::Failed: return "failed";
    case CheckResult::Crashed: return "crashed";
    case CheckResult::TimedOut: return "timed out";
    case CheckResult::Skipped: return "skipped";
  }
  return "?";
}

// Each result raises one counter at most, and printSummaryLine takes its total from their sum. A
// new status needs a counter here and a place in that sum.
void RunSummary::add(const CheckResult& result) {
  switch (result.status) {
    case CheckResult::Passed: ++passed; break;
    case CheckResult::Warning: ++warnings; break;
    case CheckResult::Failed: ++failed; break;
    case CheckResult::Crashed: ++crashed; break;
    case CheckResult::TimedOut: ++timedOut; break;
    case CheckResult::Skipped: ++skipped; break;
  }
}

void printResultLine(std::FILE* to, const Check& check, const CheckResult& result) {
  const std::string detail = findingOf(result);
  // Nine columns fit "timed out", the longest status, so the check names line up.
  std::fprintf(to, "%-9s %s%s%s\n", statusName(result.status), check.name, detail.empty() ? "" : ": ", detail.c_str());
  // Output to a pipe or a file is buffered; the flush lets a reader see each line when it is
  // printed, not when the buffer fills.
  std::fflush(to);
}

void printSummaryLine(std::FILE* to, const RunSummary& summary) {
  const int total =
      summary.passed + summary.warnings + summary.failed + summary.crashed + summary.timedOut + summary.skipped;
  std::fprintf(to, "%d checks: %d passed, %d warnings, %d failed, %d crashed, %d timed out, %d skipped\n", total,
               summary.passed, summary.warnings, summary.failed, summary.crashed, summary.timedOut, summary.skipped);
}

void printJson(std::FILE* to, const std::string& modulePath, const std::vector<const Check*>& checks,
               const std::vector<CheckResult>& results, const RunSummary& summary) {
  std::fprintf(to, "{\n  \"module\": %s,\n  \"checks\": [", json(modulePath).c_str());
  // results[i] belongs to checks[i]: the two lists must be in the same order, and checks must be
  // at least as long as results.
  for (size_t i = 0; i < results.size(); ++i) {
    const Check& check = *checks[i];
    const CheckResult& result = results[i];
    // The comma goes before each entry but the first, because JSON allows none after the last.
    std::fprintf(to, "%s\n    {\"name\": %s, \"group\": %s, \"status\": %s, \"seconds\": %.3f", i == 0 ? "" : ",",
                 json(check.name).c_str(), json(check.group).c_str(), json(statusName(result.status)).c_str(),
                 result.seconds);
    if (result.status == CheckResult::Failed)
      std::fprintf(to, ", \"what\": %s, \"expected\": %s, \"came\": %s, \"hint\": %s", json(result.what).c_str(),
                   json(result.expected).c_str(), json(result.came).c_str(), json(result.hint).c_str());
    // JSON has no hexadecimal numbers, so the code is written in decimal: 0xC0000005 becomes
    // 3221225477. exceptionName beside it keeps the hexadecimal form.
    if (result.status == CheckResult::Crashed && result.exception != 0)
      std::fprintf(to, ", \"exception\": %lu, \"exceptionName\": %s", result.exception,
                   json(exceptionName(result.exception)).c_str());
    else if (result.status == CheckResult::Crashed)
      std::fprintf(to, ", \"signal\": %d, \"signalName\": %s", result.signal, json(signalName(result.signal)).c_str());
    if (result.status == CheckResult::TimedOut) std::fprintf(to, ", \"timeLimitSeconds\": %g", result.timeLimitSeconds);
    if (result.status == CheckResult::Skipped) std::fprintf(to, ", \"reason\": %s", json(result.what).c_str());
    // resultOfCheckProcess fills lastCase for ordinary endings as well; it is written only where
    // the check was cut off and the case tells where.
    if ((result.status == CheckResult::Crashed || result.status == CheckResult::TimedOut) && !result.lastCase.empty())
      std::fprintf(to, ", \"case\": %s", json(result.lastCase).c_str());
    // Written for every status, as an empty list when there are no notes, so a reader need not
    // test for the field.
    std::fprintf(to, ", \"notes\": [");
    for (size_t n = 0; n < result.notes.size(); ++n)
      std::fprintf(to, "%s%s", n == 0 ? "" : ", ", json(result.notes[n]).c_str());
    std::fprintf(to, "]}");
  }
  std::fprintf(to,
               "\n  ],\n  \"summary\": {\"passed\": %d, \"warnings\": %d, \"failed\": %d, \"crashed\": %d, "
               "\"timedOut\": %d, \"skipped\": %d}\n}\n",
               summary.passed, summary.warnings, summary.failed, summary.crashed, summary.timedOut, summary.skipped);
}

void printCatalogue(std::FILE* to, const std::vector<Check>& checks) {
  const char* group = "";
  for (const Check& check : checks) {
    // A heading is printed whenever the group's name changes from one check to the next. Checks of
    // a group must therefore stand together in the list, or its heading appears again.
    if (std::strcmp(group, check.group) != 0) {
      group = check.group;
      std::fprintf(to, "%s:\n", group);
    }
    std::fprintf(to, "  %-34s %s\n", check.name, check.proves);
  }
}

// The list is flat: each entry names its group, where the text form uses headings.
void printCatalogueJson(std::FILE* to, const std::vector<Check>& checks) {
  std::fprintf(to, "{\n  \"checks\": [");
  for (size_t i = 0; i < checks.size(); ++i)
    std::fprintf(to, "%s\n    {\"name\": %s, \"group\": %s, \"description\": %s}", i == 0 ? "" : ",",
                 json(checks[i].name).c_str(), json(checks[i].group).c_str(), json(checks[i].proves).c_str());
  std::fprintf(to, "\n  ]\n}\n");
}
