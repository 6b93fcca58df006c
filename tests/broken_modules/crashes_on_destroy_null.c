/* destroy writes through the instance before freeing it, null or not. */
#define DESTROY_NULL_CRASHES
#include "small_module.h"
