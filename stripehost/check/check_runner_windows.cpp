// The check's process on Windows: the program started again with
// CreateProcess in a job object of its own, its result read from a pipe on
// its standard output and sealed with a secret it reads from standard input
// before the module is loaded. A crash ends the process with the
// exception's code instead of a debugger. The job ends every process the
// module started with the check, and the runner watches its memory.
#include "check_runner.h"

#include <windows.h>
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>
#include <psapi.h>

#include <chrono>
#include <cstdint>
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

// A job for one check's process and every process it starts: closing its
// handle ends them all, also when the checker itself ends, so an
// interrupted run leaves no hung check behind. Where the system keeps it,
// the job's committed memory is capped at memoryLimitBytes too.
HANDLE newCheckJob(uint64_t memoryLimitBytes) {
  const HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (memoryLimitBytes != 0) {
      limits.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_JOB_MEMORY;
      limits.JobMemoryLimit = static_cast<SIZE_T>(
          memoryLimitBytes < static_cast<uint64_t>(SIZE_MAX) ? memoryLimitBytes : static_cast<uint64_t>(SIZE_MAX));
    }
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  return job;
}

// The processes of the job still running.
DWORD activeProcesses(HANDLE job) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  if (job == nullptr ||
      !QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr))
    return 0;
  return accounting.ActiveProcesses;
}

// The memory a running process holds: its working set, as a resident
// figure is on Linux.
uint64_t heldMemory(HANDLE process) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  return GetProcessMemoryInfo(process, &counters, sizeof counters) ? counters.WorkingSetSize : 0;
}

std::string megabytes(uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

void writeAll(HANDLE to, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD wrote = 0;
    if (!WriteFile(to, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &wrote, nullptr) || wrote == 0)
      break;
    done += wrote;
  }
}

// The seal, read before anything of the module runs; standard input then
// leads nowhere.
std::string readSeal() {
  std::string seal(kResultSealLength, '\0');
  DWORD got = 0, total = 0;
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  while (total < seal.size() && ReadFile(input, seal.data() + total, static_cast<DWORD>(seal.size() - total), &got,
                                         nullptr) &&
         got > 0)
    total += got;
  seal.resize(total);
  // The C runtime's descriptor 0 owns the pipe's handle: reopening it
  // closes that handle once.
  if (std::freopen("NUL", "rb", stdin) != nullptr)
    SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdin))));
  return seal;
}

LONG WINAPI endWithExceptionCode(EXCEPTION_POINTERS* exception) {
  TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

std::string newResultSeal() {
  unsigned char random[kResultSealLength / 2];
  if (BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) return "";
  return sealOf(random, sizeof random);
}

CheckResult runIsolated(const Check& check, const std::string& modulePath, double timeLimitSeconds,
                        uint64_t memoryLimitBytes, const CheckProgram& program) {
  const double limit = timeLimitSeconds * check.timeScale;
  const std::string seal = newResultSeal();
  if (seal.empty()) return notStarted("no random seal for the result", GetLastError());
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr, sealReadEnd = nullptr, sealWriteEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 1 << 16)) return notStarted("no pipe", GetLastError());
  if (!CreatePipe(&sealReadEnd, &sealWriteEnd, &inheritable, 1 << 12)) {
    const DWORD error = GetLastError();
    CloseHandle(readEnd);
    CloseHandle(writeEnd);
    return notStarted("no pipe", error);
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(sealWriteEnd, HANDLE_FLAG_INHERIT, 0);
  // The report's own output is not the check's to write into (unless it is
  // standard error's handle too, which the check writes to).
  if (GetStdHandle(STD_OUTPUT_HANDLE) != GetStdHandle(STD_ERROR_HANDLE))
    SetHandleInformation(GetStdHandle(STD_OUTPUT_HANDLE), HANDLE_FLAG_INHERIT, 0);

  std::string commandLine = commandLineWord(program.path);
  for (const std::string& word : program.leadingWords) commandLine += " " + commandLineWord(word);
  for (const std::string& word : {std::string(kRunOneCheck), std::string(check.name), modulePath})
    commandLine += " " + commandLineWord(word);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = sealReadEnd;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const BOOL created = CreateProcessA(program.path.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_SUSPENDED, nullptr, nullptr, &startup, &process);
  const DWORD creationError = created ? 0 : GetLastError();
  CloseHandle(writeEnd);
  CloseHandle(sealReadEnd);
  if (!created) {
    CloseHandle(readEnd);
    CloseHandle(sealWriteEnd);
    return notStarted("cannot start " + program.path, creationError);
  }
  const HANDLE job = newCheckJob(memoryLimitBytes);
  if (job != nullptr) AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  // Far below the pipe's capacity: the write does not wait for the reader.
  writeAll(sealWriteEnd, seal);
  CloseHandle(sealWriteEnd);

  std::string received;
  bool timedOut = false, ended = false;
  uint64_t overMemory = 0;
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
    if (memoryLimitBytes != 0) {
      const uint64_t held = heldMemory(process.hProcess);
      if (held > memoryLimitBytes) {
        overMemory = held;
        break;
      }
    }
    const DWORD wait = static_cast<DWORD>(left * 1000 < 20 ? left * 1000 + 1 : 20);
    // Once the process has ended, one more pass reads what is left.
    if (WaitForSingleObject(process.hProcess, wait) == WAIT_OBJECT_0) ended = true;
  }
  CloseHandle(readEnd);
  if (!ended) {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
  }
  // Whatever is left of the job ends with the check: a process still in
  // it outlived the check.
  const bool outlived = ended && activeProcesses(job) > 0;
  if (job != nullptr) {
    TerminateJobObject(job, 1);
    CloseHandle(job);
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  CheckResult ending;
  ending.seconds = secondsSince(start);
  if (timedOut) {
    ending.status = CheckResult::TimedOut;
    ending.timeLimitSeconds = limit;
  } else if (overMemory == 0 && isExceptionCode(exitCode)) {
    ending.status = CheckResult::Crashed;
    ending.exception = exitCode;
  }
  CheckResult result =
      resultOfCheckProcess(ending, received, seal, "the check's result pipe", std::to_string(exitCode));
  if (overMemory != 0) {
    result = ending;
    result.lastCase = readMessages(received, seal).lastCase;
    wentPastTheMemoryLimit(result, megabytes(memoryLimitBytes), megabytes(overMemory) + " in its working set");
  }
  if (outlived) startedAProcessThatOutlivedTheCheck(result, "a process of the check's job still running");
  return result;
}

void runOneCheckHere(const std::string& checkName, const std::string& modulePath, const CheckOptions& options) {
  // A crash ends the process with its exception code: no error box, no
  // debugger, and the runner tells it from an ending.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SetUnhandledExceptionFilter(endWithExceptionCode);
  const std::string seal = readSeal();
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
  const CheckResult result = runCheckInThisProcess(
      *check, modulePath, options,
      [resultHandle, &seal](const std::string& name) { writeAll(resultHandle, encodeCase(name, seal)); });
  writeAll(resultHandle, encodeResult(result, seal));
  CloseHandle(resultHandle);
  // No destructors, no atexit handlers, no detach of the module: the
  // result is out.
  TerminateProcess(GetCurrentProcess(), 0);
  for (;;) Sleep(INFINITE);
}
