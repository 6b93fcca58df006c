/*
 * Carries a check's result from the process that ran it to the runner, as length-prefixed fields
 * in one string. runCheckInThisProcess runs the check and turns what it throws into a result;
 * encodeCase and encodeResult make the messages, each opening with the seal. On the other side
 * resultOfCheckProcess reads the bytes with readMessages and weighs them against how the process
 * ended. Fields carry no names, so writers and readers must keep the same order. The last two
 * functions put the runner's own findings on a result.
 */
#include "check_result_wire.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <new>

namespace {

// "abc" becomes "3:abc" and an empty field "0:". Since the length counts bytes, a field may itself
// hold colons, digits or line breaks without any escaping.
void putField(std::string& out, const std::string& field) {
  out += std::to_string(field.size());
  out += ':';
  out += field;
}

// A field as putField wrote it: decimal digits, a colon, that many bytes.
// False for anything else, a field cut short included.
bool takeField(const std::string& in, size_t& at, std::string& field) {
  size_t length = 0, digit = at;
  // At most ten digits are read. An eleventh would stand where the colon must be, and the field is
  // refused.
  for (; digit < in.size() && in[digit] >= '0' && in[digit] <= '9' && digit - at < 10; ++digit)
    length = length * 10 + static_cast<size_t>(in[digit] - '0');
  if (digit == at || digit >= in.size() || in[digit] != ':') return false;
  // Compares with the bytes left after the colon, which cannot go below zero because digit is
  // inside the string. For "5:ab" two bytes are left, so a length of 5 is refused. Until a field
  // is whole, at and field stay as they were.
  if (length > in.size() - digit - 1) return false;
  field = in.substr(digit + 1, length);
  at = digit + 1 + length;
  return true;
}

// The kinds of message.
const char kCaseMark[] = "c";
const char kResultMark[] = "r";

// The host's own failures are named in plain words; what the C++ runtime
// says about them means nothing to a module's author.
void hostCouldNotGoOn(CheckResult& result, const std::string& lastCase, const char* why) {
  result.status = CheckResult::Failed;
  result.what = "the host could not go on" + (lastCase.empty() ? std::string() : " during " + lastCase);
  result.expected = "a module that keeps the host contract";
  result.came = why;
  result.hint = "the module's results drove the host past what it can serve; see the checks that fail before this";
}

// A result's fields after its mark; false unless they are whole.
bool takeResult(const std::string& in, size_t& at, CheckResult& result) {
  std::string status, count;
  if (!takeField(in, at, status) || !takeField(in, at, result.what) || !takeField(in, at, result.expected) ||
      !takeField(in, at, result.came) || !takeField(in, at, result.hint) || !takeField(in, at, count))
    return false;
  const int code = std::atoi(status.c_str());
  // Only the codes of Passed, Warning and Failed are let through, the three that
  // runCheckInThisProcess gives. Crashes and timeouts are for the runner to tell from the way the
  // process ended.
  if (status.size() != 1 || (code != CheckResult::Passed && code != CheckResult::Warning && code != CheckResult::Failed))
    return false;
  result.status = static_cast<CheckResult::Status>(code);
  // Notes are read one by one, so a count larger than the notes that came fails at the first one
  // missing.
  for (long notes = std::atol(count.c_str()); notes > 0; --notes) {
    std::string note;
    if (!takeField(in, at, note)) return false;
    result.notes.push_back(note);
  }
  return true;
}

}  // namespace

// Two digits per byte, the high half first: 0x4f gives "4f". Sixteen bytes make the 32 characters
// of kResultSealLength.
std::string sealOf(const unsigned char* random, size_t count) {
  static const char kDigits[] = "0123456789abcdef";
  std::string seal;
  for (size_t i = 0; i < count; ++i) {
    seal += kDigits[random[i] >> 4];
    seal += kDigits[random[i] & 15];
  }
  return seal;
}

std::string encodeCase(const std::string& name, const std::string& seal) {
  std::string out;
  putField(out, seal);
  putField(out, kCaseMark);
  putField(out, name);
  return out;
}

// takeResult reads these fields in this order, so a change here needs the same change there. The
// number of notes goes ahead of them to tell the reader how many follow.
std::string encodeResult(const CheckResult& result, const std::string& seal) {
  std::string out;
  putField(out, seal);
  putField(out, kResultMark);
  putField(out, std::to_string(static_cast<int>(result.status)));
  putField(out, result.what);
  putField(out, result.expected);
  putField(out, result.came);
  putField(out, result.hint);
  putField(out, std::to_string(result.notes.size()));
  for (const std::string& note : result.notes) putField(out, note);
  return out;
}

// Takes messages from the front until the bytes run out or one does not fit. Later case messages
// replace earlier ones, so lastCase ends as the newest. A result must be the last message:
// whatever follows it counts as foreign.
ReceivedMessages readMessages(const std::string& in, const std::string& seal) {
  ReceivedMessages received;
  size_t at = 0;
  while (at < in.size()) {
    const size_t start = at;
    std::string field, kind;
    // With an empty seal no message is accepted, so any bytes at all come out as foreign.
    bool whole = !seal.empty() && takeField(in, at, field) && field == seal && takeField(in, at, kind);
    if (whole && kind == kCaseMark && !received.hasResult) {
      whole = takeField(in, at, field);
      if (whole) received.lastCase = field;
    } else if (whole && kind == kResultMark && !received.hasResult) {
      whole = takeResult(in, at, received.result);
      received.hasResult = whole;
    } else {
      whole = false;
    }
    if (!whole) {
      // A sealed message that does not parse is one a dying process did
      // not finish; anything else is not of the check's making.
      const std::string sealField = std::to_string(seal.size()) + ":" + seal;
      received.foreign = seal.empty() || received.hasResult || in.compare(start, sealField.size(), sealField) != 0;
      if (received.foreign) {
        // Withdraws a result that was already read, since bytes after it cast doubt on the whole
        // channel.
        received.hasResult = false;
        // Up to the next sealed message: the report shows no seal.
        const size_t next = in.find(sealField, start);
        // When no sealed message follows, next is npos and the difference is still far above 64,
        // so 64 is taken and substr stops at the end of the string. With a sealed message 10 bytes
        // on, only those 10 are kept.
        received.foreignStart = in.substr(start, std::min<size_t>(64, next - start));
      }
      break;
    }
  }
  return received;
}

CheckResult runCheckInThisProcess(const Check& check, const std::string& modulePath, const CheckOptions& options,
                                  const std::function<void(const std::string&)>& onCase) {
  CheckResult result;
  CheckContext context(modulePath, options);
  std::string lastCase;
  context.onCase([&](const std::string& name) {
    lastCase = name;
    if (onCase) onCase(name);
  });
  try {
    check.run(context);
    // Reached only when run returns; a check that warned and then failed is reported as Failed.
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
  // Taken after the try block, so notes made before a failure are kept.
  result.notes = context.notes();
  return result;
}

CheckResult resultOfCheckProcess(CheckResult ending, const std::string& received, const std::string& seal,
                                 const std::string& channel, const std::string& exitCode) {
  const ReceivedMessages messages = readMessages(received, seal);
  ending.lastCase = messages.lastCase;
  // A timeout or a crash outweighs whatever the channel holds, even a whole result; only the last
  // case is taken from the messages.
  if (ending.status == CheckResult::TimedOut || ending.status == CheckResult::Crashed) return ending;
  const std::string during = ending.lastCase.empty() ? std::string() : " during " + ending.lastCase;
  // Tested before hasResult, which readMessages clears for foreign bytes: the other way round they
  // would be reported as a missing result.
  if (messages.foreign) {
    ending.status = CheckResult::Failed;
    ending.what = "the check's result channel carried bytes that are not the check's" + during;
    ending.expected = "only the check's own messages, sealed with a secret of this run, on " + channel;
    // foreignStart holds 64 bytes at most, so a full 64 is marked with dots as possibly cut.
    ending.came = quoted(messages.foreignStart) + (messages.foreignStart.size() < 64 ? "" : "...");
    ending.hint = "a module writes only to files it opened itself or to standard error; whatever else is on " +
                  channel + " is not taken as the check's result";
    return ending;
  }
  // A result message that was cut short also ends here.
  if (!messages.hasResult) {
    ending.status = CheckResult::Failed;
    ending.what = "the check's process ended without a result" + during;
    ending.expected = "the module returning to the host";
    ending.came = "exit code " + exitCode;
    ending.hint = "a module must not end the host's process";
    return ending;
  }
  CheckResult decoded = messages.result;
  // The running time and the last case are not fields of the result message, so they come from
  // ending.
  decoded.seconds = ending.seconds;
  decoded.lastCase = ending.lastCase;
  return decoded;
}

// Replaces the finding but keeps the notes and times. lastCase must already be set, as
// resultOfCheckProcess does, for the case to be named.
void wentPastTheMemoryLimit(CheckResult& result, const std::string& limit, const std::string& came) {
  result.status = CheckResult::Failed;
  result.what = "the check's process went past the memory limit" +
                (result.lastCase.empty() ? std::string() : " during " + result.lastCase);
  result.expected = "at most " + limit;
  result.came = came;
  result.hint = "a module takes the memory its instances and frames need and no more; --memory-limit sets the limit";
}

void startedAProcessThatOutlivedTheCheck(CheckResult& result, const std::string& came) {
  const char* const what = "the module started a process that outlived the check";
  // A failure, crash or timeout stays the main finding and this becomes a note, without came. Only
  // Passed and Warning are turned into Failed.
  if (result.status != CheckResult::Passed && result.status != CheckResult::Warning) {
    result.notes.push_back(what);
    return;
  }
  result.status = CheckResult::Failed;
  result.what = what;
  result.expected = "every process the module starts ended before the check's own process";
  result.came = came;
  result.hint = "a module must not leave processes behind; the host ended it";
}
