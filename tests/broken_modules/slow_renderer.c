/* The renderer stores every pixel eight times over: many times slower than
 * a pass-through, on any host. */
#define STORES_PER_PIXEL 8
#include "small_module.h"
