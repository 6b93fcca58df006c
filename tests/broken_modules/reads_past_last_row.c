/* A band that starts near the bottom runs on past the last row. */
#define BAND_STOPS_AT_LAST_ROW 0
#include "small_module.h"
