// The file of the running program, and the files beside it: stripehost
// finds its module and the Windows checkers there.
#pragma once

#include <string>

// Empty when the system does not tell it.
std::string runningProgramPath();

// name in the running program's folder; name alone when that is unknown.
std::string besideThisProgram(const std::string& name);
