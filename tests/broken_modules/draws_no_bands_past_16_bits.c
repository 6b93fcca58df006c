/* Every row is written, but the row counter of the bands is 16 bits wide:
 * past row 65,535 no band is drawn. */
#define LAST_BANDED_ROW 65535
#include "small_module.h"
