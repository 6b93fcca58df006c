/*
 * Carries a check's result between processes as a row of fields, each led by its length.
 * runCheckInThisProcess runs the check and turns what it throws into a result. Case names stand in
 * the stream before the result, each after a mark, so the last one is known even when no result
 * follows. resultOfCheckProcess then combines how the process ended with what it sent.
 */
#include "check_result_wire.h"

#include <cstdlib>
#include <exception>
#include <new>


namespace {

// The length makes any content possible, colons included: "a:b" is written as "3:a:b" and an empty
// field as "0:".
void putField(std::string& out, const std::string& field) {
  out += std::to_string(field.size());
  out += ':';
  out += field;
}

// Moves at past the field only on success. A field that was cut off, such as "5:ab", gives false
// and leaves at and field as they were.
bool takeField(const std::string& in, size_t& at, std::string& field) {
  const size_t colon = in.find(':', at);
  if (colon == std::string::npos) return false;
  const size_t length = std::strtoul(in.c_str() + at, nullptr, 10);
  if (colon + 1 + length > in.size()) return false;
  field = in.substr(colon + 1, length);
  at = colon + 1 + length;
  return true;
}

// The field that marks a case's name.
const char kCaseMark[] = "c";

// The host's own failures are named in plain words; what the C++ runtime
// says about them means nothing to a module's author.
void hostCouldNotGoOn(CheckResult& result, const std::string& lastCase, const char* why) {
  result.status = CheckResult::Failed;
  result.what = "the host could not go on" + (lastCase.empty() ? std::string() : " during " + lastCase);
  result.expected = "a module that keeps the host contract";
  result.came = why;
  result.hint = "the module's results drove the host past what it can serve; see the checks that fail before this";
}

}  // namespace

std::string encodeCase(const std::string& name) {
  std::string out;
  putField(out, kCaseMark);
  putField(out, name);
  return out;
}

// Only a mark with a complete name counts: "1:c4:wide1:c" still gives "wide". The status field
// ends the loop, as it is a number and not the mark.
std::string lastCaseIn(const std::string& in) {
  size_t at = 0;
  std::string field, last;
  while (takeField(in, at, field) && field == kCaseMark && takeField(in, at, field)) last = field;
  return last;
}

// lastCase and seconds are not sent, since the receiving side fills them in. Notes go last and
// without a count, so a field added after them would be read as a note.
std::string encodeResult(const CheckResult& result) {
  std::string out;
  putField(out, std::to_string(static_cast<int>(result.status)));
  putField(out, result.what);
  putField(out, result.expected);
  putField(out, result.came);
  putField(out, result.hint);
  for (const std::string& note : result.notes) putField(out, note);
  return out;
}

// May leave result partly filled when it returns false, so a caller must not use it then.
bool decodeResult(const std::string& in, CheckResult& result) {
  size_t at = 0;
  std::string status;
  for (;;) {
    if (!takeField(in, at, status)) return false;
    if (status != kCaseMark) break;
    if (!takeField(in, at, result.lastCase)) return false;
  }
  if (!takeField(in, at, result.what) || !takeField(in, at, result.expected) ||
      !takeField(in, at, result.came) || !takeField(in, at, result.hint))
    return false;
  const int code = std::atoi(status.c_str());
  // A check can report only these three about itself; the other statuses are decided outside its
  // process.
  if (code != CheckResult::Passed && code != CheckResult::Warning && code != CheckResult::Failed) return false;
  result.status = static_cast<CheckResult::Status>(code);
  std::string note;
  while (at < in.size() && takeField(in, at, note)) result.notes.push_back(note);
  return true;
}

CheckResult runCheckInThisProcess(const Check& check, const std::string& modulePath, const CheckOptions& options,
                                  const std::function<void(const std::string&)>& onCase) {
  CheckResult result;
  CheckContext context(modulePath, options);
  std::string lastCase;
  context.onCase([&](const std::string& name) {
    // CheckContext::run sends an empty name when a case ends normally, so an error between cases
    // is not put down to the finished one.
    lastCase = name;
    if (onCase) onCase(name);
  });
  try {
    check.run(context);
    result.status = context.warned() ? CheckResult::Warning : CheckResult::Passed;
  } catch (const CheckFailed& failed) {
    result.status = CheckResult::Failed;
    result.what = failed.what;
    result.expected = failed.expected;
    result.came = failed.came;
    result.hint = failed.hint;
  } catch (const std::bad_alloc&) {
    hostCouldNotGoOn(result, lastCase, "the host ran out of memory");
  } catch (...) {
    hostCouldNotGoOn(result, lastCase, "an error inside the host");
  }
  // Taken after failures too, so figures noted before the throw are kept.
  result.notes = context.notes();
  return result;
}

CheckResult resultOfCheckProcess(CheckResult ending, const std::string& received, const std::string& exitCode) {
  ending.lastCase = lastCaseIn(received);
  // A crash or timeout outweighs whatever was received: a process that sent Passed and then
  // crashed counts as crashed.
  if (ending.status == CheckResult::TimedOut || ending.status == CheckResult::Crashed) return ending;
  CheckResult decoded;
  if (!decodeResult(received, decoded)) {
    ending.status = CheckResult::Failed;
    ending.what = "the check's process ended without a result" +
                  (ending.lastCase.empty() ? std::string() : " during " + ending.lastCase);
    ending.expected = "the module returning to the host";
    ending.came = "exit code " + exitCode;
    ending.hint = "a module must not end the host's process";
    return ending;
  }
  decoded.seconds = ending.seconds;
  decoded.lastCase = ending.lastCase;
  return decoded;
}
