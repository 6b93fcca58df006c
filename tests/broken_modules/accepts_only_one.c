/* The panel takes only an openPanel result of 1 as an acceptance, where any
 * non-zero result is one. */
#define ACCEPTED(result) ((result) == 1)
#include "small_module.h"
