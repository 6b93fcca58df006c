/*
 * Asks the system for the running program's own path and swaps its last part for another name.
 */
#include "program_path.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>

#include <climits>
#endif

#if defined(_WIN32)

std::string runningProgramPath() {
  char self[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
  // A length equal to the buffer's size means the path was cut short, so it counts as unknown.
  return length > 0 && length < sizeof self ? std::string(self, length) : std::string();
}

#else

std::string runningProgramPath() {
  char self[PATH_MAX];
  // readlink writes no closing zero, so the string is built from the length.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  return length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string();
}

#endif

std::string besideThisProgram(const std::string& name) {
  const std::string self = runningProgramPath();
  // With "/opt/s/stripehost" the last slash is at 6, and the 7 characters kept are "/opt/s/".
  const size_t slash = self.find_last_of("/\\");
  return slash == std::string::npos ? name : self.substr(0, slash + 1) + name;
}
