/* The first instance starts a helper process that outlives it. */
#define CREATE_STARTS_A_HELPER 1
#include "small_module.h"
