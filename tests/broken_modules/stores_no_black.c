/* A black pixel is not stored: the module counts on the host's output
 * starting black. */
#define SKIPS_BLACK 1
#include "small_module.h"
