/* The renderer stores every pixel sixteen times over: many times slower
 * than a pass-through on any host, however busy the machine. */
#define STORES_PER_PIXEL 16
#include "small_module.h"
