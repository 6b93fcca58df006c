/* The panel stores the boost as b / 100: boost 35 renders channel 180 as 242,
 * not 243. */
#define STORED_BOOST(b) ((b) / 100.0)
#include "small_module.h"
