// The check's process on Linux: the program started again with
// posix_spawn, its result read from a pipe on its standard output.
#include "check_runner.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "catalogue.h"
#include "check_result_wire.h"

// POSIX leaves this declaration to the program; it is passed on so that the check's process gets
// the runner's environment.
extern char** environ;

namespace {

// The steady clock does not follow changes to the system time, so these cannot stretch or cut a
// check's limit.
double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// For failures before a check's process exists: they count as Failed, with the system's reason in
// came.
CheckResult notStarted(const std::string& why) {
  CheckResult result;
  result.status = CheckResult::Failed;
  result.what = "starting the check";
  result.came = why;
  return result;
}

void writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

// Spawns the program with its standard output tied to a pipe, collects what it writes until the
// pipe closes or the limit passes, then reaps it. Only the ending is judged here;
// resultOfCheckProcess joins it with the received text.
CheckResult runIsolated(const Check& check, const std::string& modulePath, double timeLimitSeconds,
                        const CheckProgram& program) {
  const double limit = timeLimitSeconds * check.timeScale;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return notStarted(std::string("no pipe: ") + std::strerror(errno));

  std::vector<std::string> words{program.path};
  words.insert(words.end(), program.leadingWords.begin(), program.leadingWords.end());
  words.insert(words.end(), {kRunOneCheck, check.name, modulePath});
  // argv points into the strings of words, so words must stay unchanged until posix_spawn has
  // returned.
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the child in the order added: the write end has to be copied to standard
  // output before the original is closed.
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  // Takes path as it is, without a search through PATH, and returns the error number itself, which
  // is why strerror gets spawned and not errno.
  const int spawned = posix_spawn(&child, program.path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Closed whether or not the spawn worked; an open copy here would keep read from seeing the end
  // of the pipe.
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return notStarted("cannot start " + program.path + ": " + std::strerror(spawned));
  }

  std::string received;
  bool timedOut = false;
  for (;;) {
    const double left = limit - secondsSince(start);
    if (left <= 0) {
      timedOut = true;
      break;
    }
    pollfd waiting{pipeFds[0], POLLIN, 0};
    const int ready = poll(&waiting, 1, static_cast<int>(left * 1000) + 1);
    if (ready < 0 && errno == EINTR) continue;
    // Nothing arrived in time: the top of the loop decides whether the limit has passed.
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the child closed its end: finished or died
    received.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  if (timedOut) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  CheckResult ending;
  ending.seconds = secondsSince(start);
  // The time-out goes first because the runner's own SIGKILL also makes WIFSIGNALED true. An
  // ordinary end leaves the status as it was constructed.
  if (timedOut) {
    ending.status = CheckResult::TimedOut;
    ending.timeLimitSeconds = limit;
  } else if (WIFSIGNALED(status)) {
    ending.status = CheckResult::Crashed;
    ending.signal = WTERMSIG(status);
  }
  return resultOfCheckProcess(ending, received, std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
}

void runOneCheckHere(const std::string& checkName, const std::string& modulePath, const CheckOptions& options) {
  // Dies with the validator, so an interrupted run leaves no hung check
  // behind; in the validator's process group, so Ctrl-C reaches it too.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Covers a parent that died before prctl took effect, for which no death signal would come.
  if (getppid() == 1) _exit(1);
  const Check* check = findCheck(checkName);
  if (check == nullptr) {
    std::fprintf(stderr, "no check named '%s'\n", checkName.c_str());
    _exit(2);
  }
  // Whatever the module prints must not mix with the result.
  const int resultFd = dup(STDOUT_FILENO);
  // The pipe must already be duplicated into resultFd, since this replaces the descriptor it came
  // in on.
  dup2(STDERR_FILENO, STDOUT_FILENO);
  // Each case name goes straight to the pipe with no buffer between, so it has left this process
  // before the case can crash it.
  const CheckResult result = runCheckInThisProcess(
      *check, modulePath, options, [resultFd](const std::string& name) { writeAll(resultFd, encodeCase(name)); });
  writeAll(resultFd, encodeResult(result));
  close(resultFd);
  // No destructors, no atexit handlers of the module: the result is out.
  _exit(0);
}
