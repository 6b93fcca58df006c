/* process prints a line to standard output, which is the host's. */
#define PRINTS_ON_STDOUT
#include "small_module.h"
