/* Every row but the last is stored: the frame's bottom row is left as the
 * host had it. */
#define ROWS_LEFT_UNWRITTEN 1
#include "small_module.h"
