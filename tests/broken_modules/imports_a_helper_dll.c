/* Startup comes from a DLL of its own, which no host has. */
#include "small_module.h"

__declspec(dllimport) int32_t helperStartup(void);

int32_t startupFromHelper(void) { return helperStartup(); }
