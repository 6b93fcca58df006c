/* The helper DLL that imports_a_helper_dll.c depends on. */
#include <stdint.h>

__declspec(dllexport) int32_t helperStartup(void) { return 4; }
