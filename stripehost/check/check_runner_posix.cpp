// The check's process on Linux: the program started again with
// posix_spawn in a process group of its own, its result read from a pipe on
// its standard output and sealed with a secret it reads from standard input
// before the module is loaded. The runner waits for the process to end, not
// for the pipe, so a helper the module starts cannot hold the check up; it
// ends the whole group, and watches the process's memory.
#include "check_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <array>

#include "catalogue.h"
#include "check_result_wire.h"
#include "process_memory.h"

// POSIX leaves this declaration to the program; it is passed on so that the check's process gets
// the runner's environment.
extern char** environ;

namespace {

// Where the check's process writes its result.
constexpr int kResultDescriptor = 3;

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

// The resident bytes of a running process; 0 when they cannot be read.
uint64_t residentBytes(pid_t process) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(process));
  std::FILE* statm = std::fopen(path, "r");
  if (statm == nullptr) return 0;
  unsigned long long total = 0, resident = 0;
  const int fields = std::fscanf(statm, "%llu %llu", &total, &resident);
  std::fclose(statm);
  return fields == 2 ? resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// Whatever is in the pipe now, without waiting for more.
void drain(int fd, std::string& received) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) received.append(buffer, static_cast<size_t>(n));
}

// Kills every process of the group and waits, a second at most, until
// none is left, so that nothing of the check outlives its report; reaps
// them meanwhile, the validator being the reaper of what the check's
// process leaves behind (see runIsolated). Safe in a signal handler.
void endGroup(pid_t group) {
  kill(-group, SIGKILL);
  const timespec aMillisecond{0, 1000000};
  for (int waited = 0; waited < 1000 && kill(-group, 0) == 0; ++waited) {
    while (waitpid(-group, nullptr, WNOHANG) > 0) {
    }
    nanosleep(&aMillisecond, nullptr);
  }
}

// The group of the check under way, ended when a signal ends the
// validator: it is not in the validator's group, so the terminal's Ctrl-C
// does not reach it, and what the module started does not die with its
// parent.
volatile sig_atomic_t groupUnderWay = 0;

void endTheGroupUnderWay(int signal) {
  if (groupUnderWay > 0) endGroup(static_cast<pid_t>(groupUnderWay));
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigaction(signal, &byDefault, nullptr);
  raise(signal);  // delivered as the handler returns
}

// While it lives, SIGINT, SIGTERM and SIGHUP end the group under way before
// they end the validator as they would have.
class GroupEndsWithTheValidator {
 public:
  explicit GroupEndsWithTheValidator(pid_t group) {
    groupUnderWay = group;
    struct sigaction ending {};
    ending.sa_handler = endTheGroupUnderWay;
    sigemptyset(&ending.sa_mask);
    for (size_t i = 0; i < kSignals.size(); ++i) {
      sigaction(kSignals[i], nullptr, &before_[i]);
      // A signal the validator ignores stays ignored.
      if (before_[i].sa_handler == SIG_DFL) sigaction(kSignals[i], &ending, nullptr);
    }
  }
  ~GroupEndsWithTheValidator() {
    for (size_t i = 0; i < kSignals.size(); ++i)
      if (before_[i].sa_handler == SIG_DFL) sigaction(kSignals[i], &before_[i], nullptr);
    groupUnderWay = 0;
  }
  GroupEndsWithTheValidator(const GroupEndsWithTheValidator&) = delete;
  GroupEndsWithTheValidator& operator=(const GroupEndsWithTheValidator&) = delete;

 private:
  static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
  std::array<struct sigaction, 3> before_{};
};

std::string megabytes(uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

// The seal, read before anything of the module runs; standard input then
// leads nowhere.
std::string readSeal() {
  std::string seal(kResultSealLength, '\0');
  size_t got = 0;
  while (got < seal.size()) {
    const ssize_t n = read(STDIN_FILENO, seal.data() + got, seal.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  seal.resize(got);
  const int nowhere = open("/dev/null", O_RDONLY);
  if (nowhere >= 0) {
    dup2(nowhere, STDIN_FILENO);
    if (nowhere != STDIN_FILENO) close(nowhere);
  }
  return seal;
}

}  // namespace

std::string newResultSeal() {
  unsigned char random[kResultSealLength / 2];
  size_t got = 0;
  while (got < sizeof random) {
    const ssize_t n = getrandom(random + got, sizeof random - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "";
    got += static_cast<size_t>(n);
  }
  return sealOf(random, sizeof random);
}

CheckResult runIsolated(const Check& check, const std::string& modulePath, double timeLimitSeconds,
                        uint64_t memoryLimitBytes, const CheckProgram& program) {
  const double limit = timeLimitSeconds * check.timeScale;
  const std::string seal = newResultSeal();
  if (seal.empty()) return notStarted(std::string("no random seal for the result: ") + std::strerror(errno));
  int resultPipe[2], sealPipe[2];
  if (pipe2(resultPipe, O_CLOEXEC) != 0) return notStarted(std::string("no pipe: ") + std::strerror(errno));
  if (pipe2(sealPipe, O_CLOEXEC) != 0) {
    close(resultPipe[0]);
    close(resultPipe[1]);
    return notStarted(std::string("no pipe: ") + std::strerror(errno));
  }

  // A process the check's process leaves behind becomes the validator's
  // child, not init's: the runner can tell one that still runs from one
  // that has ended, and reap it.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  std::vector<std::string> words{program.path};
  words.insert(words.end(), program.leadingWords.begin(), program.leadingWords.end());
  words.insert(words.end(), {kRunOneCheck, check.name, modulePath});
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, sealPipe[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, resultPipe[1], STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A group of its own, so that every process the module starts can be
  // found and ended with it.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.path.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(resultPipe[1]);
  close(sealPipe[0]);
  if (spawned != 0) {
    close(resultPipe[0]);
    close(sealPipe[1]);
    return notStarted("cannot start " + program.path + ": " + std::strerror(spawned));
  }
  const GroupEndsWithTheValidator groupEnds(child);
  // Far below a pipe's capacity: the write does not wait for the reader.
  writeAll(sealPipe[1], seal);
  close(sealPipe[1]);

  std::string received;
  bool timedOut = false, ended = false;
  uint64_t overMemory = 0;
  int status = 0;
  int readFrom = resultPipe[0];
  while (!ended) {
    const double left = limit - secondsSince(start);
    if (left <= 0) {
      timedOut = true;
      break;
    }
    // Short waits, so that the process's end and its memory are seen soon.
    pollfd waiting{readFrom, POLLIN, 0};
    const int ready = poll(&waiting, 1, static_cast<int>(std::min(left * 1000, 20.0)) + 1);
    if (ready > 0) {
      char buffer[4096];
      const ssize_t n = read(resultPipe[0], buffer, sizeof buffer);
      if (n > 0) received.append(buffer, static_cast<size_t>(n));
      if (n == 0) readFrom = -1;  // every writer closed it; the process may still run
    }
    const pid_t waited = waitpid(child, &status, WNOHANG);
    if (waited == child) ended = true;
    if (!ended && memoryLimitBytes != 0) {
      const uint64_t resident = residentBytes(child);
      if (resident > memoryLimitBytes) {
        overMemory = resident;
        break;
      }
    }
  }
  // Whatever is left of the process's group ends with it. Once the process
  // has ended and been reaped, what else of the group has ended is reaped
  // too: a process still there outlived the check.
  bool outlived = false;
  if (ended) {
    while (waitpid(-child, nullptr, WNOHANG) > 0) {
    }
    outlived = kill(-child, 0) == 0;
  } else {
    kill(-child, SIGKILL);
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  endGroup(child);
  drain(resultPipe[0], received);
  close(resultPipe[0]);

  CheckResult ending;
  ending.seconds = secondsSince(start);
  if (timedOut) {
    ending.status = CheckResult::TimedOut;
    ending.timeLimitSeconds = limit;
  } else if (overMemory == 0 && WIFSIGNALED(status)) {
    ending.status = CheckResult::Crashed;
    ending.signal = WTERMSIG(status);
  }
  CheckResult result = resultOfCheckProcess(ending, received, seal,
                                            "the check's descriptor " + std::to_string(kResultDescriptor),
                                            std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
  if (overMemory != 0) {
    result = ending;
    result.lastCase = readMessages(received, seal).lastCase;
    wentPastTheMemoryLimit(result, megabytes(memoryLimitBytes), megabytes(overMemory) + " resident");
  }
  if (outlived) startedAProcessThatOutlivedTheCheck(result, "a process of the check's process group still running");
  return result;
}

void runOneCheckHere(const std::string& checkName, const std::string& modulePath, const CheckOptions& options) {
  // Dies with the validator, so an interrupted run leaves no hung check
  // behind.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() == 1) _exit(1);
  const std::string seal = readSeal();
  const Check* check = findCheck(checkName);
  if (check == nullptr) {
    std::fprintf(stderr, "no check named '%s'\n", checkName.c_str());
    _exit(2);
  }
#if !defined(STRIPEHOST_ASAN)
  // The runner ends a process whose resident memory passes the limit; the
  // address space is capped at twice that, so that an allocation too large
  // to fill before the runner looks fails at once. (AddressSanitizer
  // reserves terabytes of address space: there the runner's watch alone
  // holds.)
  if (options.memoryLimitBytes != 0) {
    const rlim_t cap = static_cast<rlim_t>(options.memoryLimitBytes) * 2;
    const rlimit addressSpace{cap, cap};
    setrlimit(RLIMIT_AS, &addressSpace);
  }
#endif
  // Whatever the module prints must not mix with the result, which goes on
  // a descriptor of its own, always the same one, so a report can name it.
  const int resultFd = kResultDescriptor;
  dup2(STDOUT_FILENO, resultFd);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  const CheckResult result =
      runCheckInThisProcess(*check, modulePath, options,
                            [resultFd, &seal](const std::string& name) { writeAll(resultFd, encodeCase(name, seal)); });
  writeAll(resultFd, encodeResult(result, seal));
  close(resultFd);
  // No destructors, no atexit handlers of the module: the result is out.
  _exit(0);
}
