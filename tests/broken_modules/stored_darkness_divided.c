/* The panel stores the darkness as (100 - d) / 100: a last bit off, a band
 * value of 62 instead of 63 at darkness 30. */
#define STORED_DARKNESS(d) ((100.0 - (d)) / 100.0)
#include "small_module.h"
