/* A thickness of 0 or less is drawn as given: the band never moves on. */
#define REFUSES_THIN_BANDS 0
#include "small_module.h"
