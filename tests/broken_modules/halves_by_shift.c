/* The thickness rule halves the step by a shift, which rounds a negative
 * step down: -3 gives -2, not -1. */
#define HALF_STEP(step) ((step) >> 1)
#include "small_module.h"
