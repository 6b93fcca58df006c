/* destroy releases nothing: every instance leaks. */
#define DESTROY_FREES_NOTHING
#include "small_module.h"
