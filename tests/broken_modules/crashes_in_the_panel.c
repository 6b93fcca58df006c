/* The panel crashes when the service makes no panel, and when it is to show
 * a thickness above 1000: a crash the validator must blame on the case that
 * ran into it. */
#define PANEL_CRASHES
#include "small_module.h"
