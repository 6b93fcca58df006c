// A Windows DLL given to stripehost: check and info run the Windows build of
// the checker for the DLL's machine under wine, where the DLL loads as a
// Windows host loads it; the commands that use a module here refuse it and
// say which machine it is for.
#pragma once

#include <string>
#include <vector>

// True when modulePath is a Windows DLL (its first bytes say so).
bool isWindowsModule(const std::string& modulePath);

// Runs the checker for modulePath's machine under wine with checkerWords
// before the module and passes its output on; returns its exit code, or 2
// after saying what is missing (the checker, wine). checkerPath names the
// checker; empty: the one for the machine beside stripehost.
int runWindowsChecker(const char* command, const std::string& modulePath, const std::string& checkerPath,
                      const std::vector<std::string>& checkerWords);

// For commands that load the module into stripehost: true, after a message,
// when modulePath is a Windows DLL.
bool refuseWindowsModule(const char* command, const std::string& modulePath);
