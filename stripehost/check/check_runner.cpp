/*
 * Runs one check in a forked child and turns whatever becomes of that child into a CheckResult.
 * The child runs the check, writes its encoded result into a pipe and leaves at once; the parent
 * reads until the pipe closes or the time is up, reaps the child and judges how it ended. A
 * time-out is looked at first, then a signal, and the received text counts only when neither
 * applies. encode and decode must name the same fields in the same order, since nothing in the
 * text says which field is which.
 */
#include "check_runner.h"

#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

// The child's result travels through a pipe as length-prefixed fields.
void putField(std::string& out, const std::string& field) {
  out += std::to_string(field.size());
  out += ':';
  out += field;
}

// Reads the number before the next colon, then that many bytes, so a field may itself hold colons:
// "3:a:b" read from 0 gives "a:b" and moves at to 5. When it returns false, at and field are
// unchanged.
bool takeField(const std::string& in, size_t& at, std::string& field) {
  const size_t colon = in.find(':', at);
  if (colon == std::string::npos) return false;
  const size_t length = std::strtoul(in.c_str() + at, nullptr, 10);
  if (colon + 1 + length > in.size()) return false;
  field = in.substr(colon + 1, length);
  at = colon + 1 + length;
  return true;
}

std::string encode(const CheckResult& result) {
  std::string out;
  putField(out, std::to_string(static_cast<int>(result.status)));
  putField(out, result.what);
  putField(out, result.expected);
  putField(out, result.came);
  putField(out, result.hint);
  for (const std::string& note : result.notes) putField(out, note);
  return out;
}

// Fills result while reading, so after false it may be half written and the caller has to drop it.
bool decode(const std::string& in, CheckResult& result) {
  size_t at = 0;
  std::string status;
  if (!takeField(in, at, status) || !takeField(in, at, result.what) || !takeField(in, at, result.expected) ||
      !takeField(in, at, result.came) || !takeField(in, at, result.hint))
    return false;
  const int code = std::atoi(status.c_str());
  // Only the outcomes a check can report about itself are accepted; TimedOut and Crashed are set
  // by the parent.
  if (code != CheckResult::Passed && code != CheckResult::Warning && code != CheckResult::Failed) return false;
  result.status = static_cast<CheckResult::Status>(code);
  // Notes carry no count: each field after the fifth is one.
  std::string note;
  while (at < in.size() && takeField(in, at, note)) result.notes.push_back(note);
  return true;
}

CheckResult runHere(const Check& check, const std::string& modulePath) {
  CheckResult result;
  CheckContext context(modulePath);
  try {
    check.run(context);
    result.status = context.warned() ? CheckResult::Warning : CheckResult::Passed;
  } catch (const CheckFailed& failed) {
    result.status = CheckResult::Failed;
    result.what = failed.what;
    result.expected = failed.expected;
    result.came = failed.came;
    result.hint = failed.hint;
  } catch (const std::exception& error) {
    result.status = CheckResult::Failed;
    result.what = "the host could not go on";
    result.expected = "a module that keeps the host contract";
    result.came = error.what();
  }
  // Taken after the try block, so a failed check keeps the notes it made before it threw.
  result.notes = context.notes();
  return result;
}

// write may take only part of the bytes, so the loop goes on from where it stopped. An error ends
// it silently, and the parent then has a shortened text to decode.
void writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

[[noreturn]] void childMain(const Check& check, const std::string& modulePath, int resultFd) {
  // Whatever the module prints must not mix with the report on stdout.
  dup2(STDERR_FILENO, STDOUT_FILENO);
  const CheckResult result = runHere(check, modulePath);
  writeAll(resultFd, encode(result));
  close(resultFd);
  // No destructors, no atexit handlers of the module: the result is out.
  _exit(0);
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

CheckResult runIsolated(const Check& check, const std::string& modulePath, double timeLimitSeconds) {
  // A limit of 10 seconds and a timeScale of 3 give the check 30 seconds.
  const double limit = timeLimitSeconds * check.timeScale;
  CheckResult result;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    result.status = CheckResult::Failed;
    result.what = "starting the check";
    result.came = std::string("no pipe: ") + std::strerror(errno);
    return result;
  }
  // fork copies unflushed stdio buffers; text left in them could come out a second time from the
  // child.
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    result.status = CheckResult::Failed;
    result.what = "starting the check";
    result.came = std::string("no child process: ") + std::strerror(errno);
    return result;
  }
  if (child == 0) {
    close(pipeFds[0]);
    // Dies with the validator, so an interrupted run leaves no hung check
    // behind; in the validator's process group, so Ctrl-C reaches it too.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal is sent only for a parent that dies after prctl; one that died earlier
    // shows here as process 1 having adopted the child.
    if (getppid() == 1) _exit(1);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
    childMain(check, modulePath, pipeFds[1]);
  }
  // While the parent held a write end of its own, read could never report the end of the pipe.
  close(pipeFds[1]);

  std::string received;
  bool timedOut = false;
  for (;;) {
    const double left = limit - secondsSince(start);
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd waiting{pipeFds[0], POLLIN, 0};
    // The added millisecond keeps the last wait from being zero: 0.0004 seconds left would be cut
    // to 0 and the loop would spin.
    const int ready = poll(&waiting, 1, static_cast<int>(left * 1000) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the child closed its end: finished or died
    received.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  // Has to come before waitpid, which would otherwise wait for the hung child.
  if (timedOut) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.seconds = secondsSince(start);

  // Tested before the signal, because the SIGKILL sent above would make a time-out look like a
  // crash.
  if (timedOut) {
    result.status = CheckResult::TimedOut;
    result.timeLimitSeconds = limit;
    return result;
  }
  if (WIFSIGNALED(status)) {
    result.status = CheckResult::Crashed;
    result.signal = WTERMSIG(status);
    return result;
  }
  CheckResult decoded;
  if (!decode(received, decoded)) {
    result.status = CheckResult::Failed;
    result.what = "the check's process ended without a result";
    result.expected = "the module returning to the host";
    result.came = "exit code " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    result.hint = "a module must not end the host's process";
    return result;
  }
  // The elapsed time is not among the encoded fields, so it is carried over from the parent's
  // clock.
  decoded.seconds = result.seconds;
  return decoded;
}
