/* The panel shows the darkness as (1 - f) x 100: 65.99999999999999 for a
 * darkFactor of 0.34, not 66. */
#define SHOWN_DARKNESS(f) ((1.0 - (f)) * 100.0)
#include "small_module.h"
