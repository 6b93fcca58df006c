/* process crashes on a frame wider than 65,535 columns. */
#define CRASHES_ON_WIDE_FRAMES
#include "small_module.h"
