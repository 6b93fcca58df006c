/* Each instance takes and fills 3 GB it never gives back. */
#define CREATE_TAKES_BYTES (3ull << 30)
#include "small_module.h"
