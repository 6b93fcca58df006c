/* Rows are stored through a 16-bit counter: past row 65,535 they wrap. */
#define ROW_INDEX(y) ((uint16_t)(y))
#include "small_module.h"
