/* A careless module that logs each frame into descriptor 3, as if its own
 * log file were open there, and returns normally. */
#define LOGS_ON_DESCRIPTOR_3 1
#include "small_module.h"
