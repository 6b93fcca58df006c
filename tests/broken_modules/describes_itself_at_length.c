/* The description line is a million bytes long and made of terminal
 * controls: clearing the screen, setting the window's title. */
#define LONG_DESCRIPTION 1
#include "small_module.h"
