// stripehost's own version, the project's, as --version says it.
#pragma once

// "stripehost 1.0.0".
const char* versionLine();
