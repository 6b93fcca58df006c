// The check's process on Windows: the program started again with
// CreateProcess, its result read from a pipe on its standard output. A
// crash ends the process with the exception's code instead of a debugger.
#include "check_runner.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <cstdio>

#include "catalogue.h"
#include "check_result_wire.h"

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// error: GetLastError() as the failed call left it, read before any other
// call can change it.
CheckResult notStarted(const std::string& why, DWORD error) {
  CheckResult result;
  result.status = CheckResult::Failed;
  result.what = "starting the check";
  result.came = why + " (Windows error " + std::to_string(error) + ")";
  return result;
}

// One word of a command line as the C runtime splits it again: quoted, with
// backslashes doubled only before a quote.
std::string commandLineWord(const std::string& word) {
  if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) return word;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : word) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

// NTSTATUS codes of errors (an access violation, a stack overflow) have
// both top bits set; a process that ends by one has crashed.
bool isExceptionCode(DWORD code) { return (code & 0xC0000000u) == 0xC0000000u; }

// Every check's process is in this job, which ends them all when the
// checker ends, so an interrupted run leaves no hung check behind.
HANDLE checkJob() {
  static const HANDLE job = [] {
    const HANDLE created = CreateJobObjectA(nullptr, nullptr);
    if (created != nullptr) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
      limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
      SetInformationJobObject(created, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    return created;
  }();
  return job;
}

LONG WINAPI endWithExceptionCode(EXCEPTION_POINTERS* exception) {
  TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

CheckResult runIsolated(const Check& check, const std::string& modulePath, double timeLimitSeconds,
                        const CheckProgram& program) {
  const double limit = timeLimitSeconds * check.timeScale;
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16)) return notStarted("no pipe", GetLastError());
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  std::string commandLine = commandLineWord(program.path);
  for (const std::string& word : program.leadingWords) commandLine += " " + commandLineWord(word);
  for (const std::string& word : {std::string(kRunOneCheck), std::string(check.name), modulePath})
    commandLine += " " + commandLineWord(word);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const BOOL created = CreateProcessA(program.path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_SUSPENDED, nullptr, nullptr, &startup, &process);
  const DWORD creationError = created ? 0 : GetLastError();
  CloseHandle(writeEnd);
  if (!created) {
    CloseHandle(readEnd);
    return notStarted("cannot start " + program.path, creationError);
  }
  if (checkJob() != nullptr) AssignProcessToJobObject(checkJob(), process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);

  std::string received;
  bool timedOut = false, ended = false;
  for (;;) {
    DWORD available = 0;
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
      char buffer[4096];
      DWORD got = 0;
      if (!ReadFile(readEnd, buffer, available < sizeof buffer ? available : sizeof buffer, &got, nullptr) ||
          got == 0)
        break;
      received.append(buffer, got);
    }
    if (ended) break;
    const double left = limit - secondsSince(start);
    if (left <= 0) {
      timedOut = true;
      break;
    }
    const DWORD wait = static_cast<DWORD>(left * 1000 < 20 ? left * 1000 + 1 : 20);
    // Once the process has ended, one more pass reads what is left.
    if (WaitForSingleObject(process.hProcess, wait) == WAIT_OBJECT_0) ended = true;
  }
  CloseHandle(readEnd);
  if (timedOut) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  CheckResult ending;
  ending.seconds = secondsSince(start);
  if (timedOut) {
    ending.status = CheckResult::TimedOut;
    ending.timeLimitSeconds = limit;
  } else if (isExceptionCode(exitCode)) {
    ending.status = CheckResult::Crashed;
    ending.exception = exitCode;
  }
  return resultOfCheckProcess(ending, received, std::to_string(exitCode));
}

void runOneCheckHere(const std::string& checkName, const std::string& modulePath, const CheckOptions& options) {
  // A crash ends the process with its exception code: no error box, no
  // debugger, and the runner tells it from an ending.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(endWithExceptionCode);
  const Check* check = findCheck(checkName);
  if (check == nullptr) {
    std::fprintf(stderr, "no check named '%s'\n", checkName.c_str());
    TerminateProcess(GetCurrentProcess(), 2);
  }
  // Whatever the module prints must not mix with the result.
  // A handle of its own: the C runtime closes standard output's when it
  // moves it to standard error.
  HANDLE resultHandle = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_OUTPUT_HANDLE), GetCurrentProcess(), &resultHandle, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  SetStdHandle(STD_OUTPUT_HANDLE, GetStdHandle(STD_ERROR_HANDLE));
  std::fflush(stdout);
  _dup2(_fileno(stderr), _fileno(stdout));
  auto send = [resultHandle](const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      DWORD wrote = 0;
      if (!WriteFile(resultHandle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &wrote, nullptr) ||
          wrote == 0)
        break;
      done += wrote;
    }
  };
  const CheckResult result =
      runCheckInThisProcess(*check, modulePath, options, [&send](const std::string& name) { send(encodeCase(name)); });
  send(encodeResult(result));
  CloseHandle(resultHandle);
  // No destructors, no atexit handlers, no detach of the module: the
  // result is out.
  TerminateProcess(GetCurrentProcess(), 0);
  for (;;) Sleep(INFINITE);
}
