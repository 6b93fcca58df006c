// What a host learns from a module file: its format, machine and build id
// or version, the module record, the servers, the filter's description line
// and the text of its default settings record. Shared by stripehost info and
// the Windows build of the checker.
#pragma once

#include <string>

#include "check.h"
#include "check_runner.h"

// Prints the facts of the module at path, naming it shownPath, as text or
// as one JSON object. They are gathered in a process of its own, the
// program started again as for a check, so a module that crashes, hangs or
// ends the process meanwhile is reported as such, after what was gathered
// (in JSON, with the facts not gathered null and the problem said).
// Returns 0, or 1 after a message that starts with programName when the
// module cannot be loaded or used.
int printModuleInfo(const std::string& path, const std::string& shownPath, const char* programName, bool json,
                    const CheckProgram& program);

// The hidden check that gathers them in that process, one fact a note.
const Check& moduleInfoCheck();
