/* The filter server's activation leaves the save slot of its table empty. */
#define EMPTY_SLOT 4
#include "small_module.h"
