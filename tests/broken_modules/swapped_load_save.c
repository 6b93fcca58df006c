/* The table's load and save slots trade places. */
#define SWAP_LOAD_SAVE
#include "small_module.h"
