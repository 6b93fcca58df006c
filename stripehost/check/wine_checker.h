// A Windows DLL given to stripehost check or info: the Windows build of the
// checker for the DLL's machine runs under wine, where the DLL loads as a
// Windows host loads it.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Runs the checker for modulePath's machine under wine with checkerWords
// before the module and passes its output on; returns its exit code, or 2
// after saying what is missing (the checker, wine). checkerPath names the
// checker; empty: the one for the machine beside stripehost. Returns
// nothing for a file whose Windows headers cannot be read: this host
// reports it, as it reports a damaged ELF file.
std::optional<int> runWindowsChecker(const char* command, const std::string& modulePath,
                                     const std::string& checkerPath, const std::vector<std::string>& checkerWords);
