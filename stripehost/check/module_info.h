// What a host learns from a module file: its format, machine and build id
// or version, the module record, the servers, the filter's description line
// and the text of its default settings record. Shared by stripehost info and
// the Windows build of the checker.
#pragma once

#include <string>

// Prints the facts of the module at path, naming it shownPath, as text or
// as one JSON object. Returns 0, or 1 after a message that starts with
// programName when the module cannot be loaded or used.
int printModuleInfo(const std::string& path, const std::string& shownPath, const char* programName, bool json);
