// stripehost's own version, the project's, as --version says it.
#pragma once

#include <string>

// "stripehost 1.0.0".
const char* versionLine();

// What --version prints: versionLine, then a line on the module file
// stripehost loads by default when there is one, its build id or version
// naming the build.
std::string versionReport();
