/*
 * Checks a Windows DLL from a host that cannot load it, by running the checker built for Windows
 * under wine. runWindowsChecker reads the file's PE headers, looks up its machine in kMachines,
 * locates the checker and the wine loader, then starts them and waits. An empty result means that
 * the file could not be read as a PE file, so the caller has to deal with it. Otherwise the result
 * is an exit code: the checker's own, 2 when it could not be started, or 1 when a signal ended
 * wine.
 */
#include "wine_checker.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <stripehost/module_file/pe_file.h>
#include <stripehost/process/program_path.h>

// POSIX leaves this declaration to the program. It has to stand outside the unnamed namespace,
// where it would name a different variable.
extern char** environ;

namespace {

// How the DLLs of one machine are checked.
struct WindowsMachine {
  uint16_t machine;
  const char* checker;  // file name of the checker built for it
  const char* wine;     // the wine loader that starts its programs
  const char* install;  // what to install for that loader on Debian
};

// A new row makes a machine known to the lookup, but the message for unknown machines spells out
// the two names and needs changing with it.
const WindowsMachine kMachines[] = {
    {kPeMachineI386, "stripehost-check-win32.exe", "wine", "wine and wine32:i386 (apt-get install wine wine32:i386)"},
    {kPeMachineAmd64, "stripehost-check-win64.exe", "wine64", "wine64 (apt-get install wine64)"},
};

bool isExecutable(const std::string& path) {
  // The test for a regular file matters because folders usually have the execute bit as well and
  // would pass access alone.
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The loader on PATH; Debian keeps wine64 in wine's library folder, beside
// a wine on PATH.
std::string findWine(const std::string& name) {
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "";
  // The whole PATH is searched for the loader itself before the second pass tries the library
  // folders. For /usr/bin that pass tries /usr/bin/../lib/wine/wine64, and only if /usr/bin/wine
  // is executable.
  for (const bool beside : {false, true}) {
    size_t start = 0;
    while (start <= folders.size()) {
      const size_t colon = folders.find(':', start);
      const std::string folder = folders.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      // Empty entries are skipped, so an unset PATH finds nothing, and "::" does not stand for the
      // current folder as it does in a shell.
      if (!folder.empty()) {
        const std::string candidate = beside ? folder + "/../lib/wine/" + name : folder + "/" + name;
        if ((!beside || isExecutable(folder + "/wine")) && isExecutable(candidate)) return candidate;
      }
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  return "";
}

// wine shows the root of this machine's file system as drive Z:.
std::string windowsPath(const std::string& path) {
  char absolute[PATH_MAX];
  // A drive letter needs the full path after it: /tmp/m.dll becomes Z:\tmp\m.dll. If realpath
  // fails, the path is used as given.
  std::string full = realpath(path.c_str(), absolute) != nullptr ? absolute : path;
  for (char& c : full)
    if (c == '/') c = '\\';
  return "Z:" + full;
}

}  // namespace

std::optional<int> runWindowsChecker(const char* command, const std::string& modulePath,
                                     const std::string& checkerPath, const std::vector<std::string>& checkerWords) {
  PeFile pe;
  std::string error;
  if (!readPeFile(modulePath, pe, error)) return std::nullopt;
  const std::string what = modulePath + " is a Windows DLL (" + describePeFile(pe) + ")";
  const WindowsMachine* machine = nullptr;
  for (const WindowsMachine& known : kMachines)
    if (known.machine == pe.machine) machine = &known;
  if (machine == nullptr) {
    std::fprintf(stderr, "stripehost %s: %s; there is no checker for that machine (only i386 and x86-64)\n", command,
                 what.c_str());
    return 2;
  }
  const std::string checker = !checkerPath.empty() ? checkerPath : besideThisProgram(machine->checker);
  // Reading is enough here: wine opens the checker as a file, so it needs no execute bit.
  if (access(checker.c_str(), R_OK) != 0) {
    std::fprintf(stderr,
                 "stripehost %s: %s; checking it needs the Windows checker %s, and %s is missing: build the "
                 "Windows tree for that machine and put it beside stripehost, or name it with --checker\n",
                 command, what.c_str(), machine->checker, checker.c_str());
    return 2;
  }
  const std::string wine = findWine(machine->wine);
  if (wine.empty()) {
    std::fprintf(stderr, "stripehost %s: %s; checking it runs %s under %s, which is not installed: install %s\n",
                 command, what.c_str(), machine->checker, machine->wine, machine->install);
    return 2;
  }

  std::vector<std::string> words{wine, checker};
  words.insert(words.end(), checkerWords.begin(), checkerWords.end());
  // The checker opens the Z: path, while --shown-as passes on the path as the user wrote it.
  words.insert(words.end(), {"--shown-as", modulePath, windowsPath(modulePath)});
  std::vector<char*> argv;
  // argv points into the strings of words, so words must not change from here until the child has
  // been started.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // wine's own notes would bury the report.
  setenv("WINEDEBUG", "-all", 0);
  // Flushing now puts this program's buffered output ahead of what the child writes to the same
  // place.
  std::fflush(nullptr);
  pid_t child = 0;
  // posix_spawn returns the error number instead of setting errno, so failed is what strerror
  // gets.
  if (const int failed = posix_spawn(&child, wine.c_str(), nullptr, nullptr, argv.data(), environ); failed != 0) {
    std::fprintf(stderr, "stripehost %s: cannot start %s: %s\n", command, wine.c_str(), std::strerror(failed));
    return 2;
  }
  int status = 0;
  // A signal handled by this process can interrupt the wait, which then has to be repeated, or
  // status would be read before the child has ended.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  std::fprintf(stderr, "stripehost %s: %s ended by signal %d\n", command, wine.c_str(), WTERMSIG(status));
  return 1;
}
