/* A helper left visible beside the record. */
#include "small_module.h"

EXPORTED int32_t stripewash_version(void) { return 2; }
