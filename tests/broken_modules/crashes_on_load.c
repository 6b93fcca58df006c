/* The module's load-time code writes through a null pointer. */
#include "small_module.h"

static int* volatile nowhere = NULL;

__attribute__((constructor)) static void crashAsTheFileLoads(void) { *nowhere = 0; }
