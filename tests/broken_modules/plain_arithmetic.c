/* The contract's shape with arithmetic of its own: bands without blends,
 * reals written by printf's %g and integers read by scanf's %d. */
#include "small_module.h"
