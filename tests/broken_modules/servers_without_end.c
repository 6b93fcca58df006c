/* The server list runs on past its two entries: where the all-null entry
 * should be, one whose names point nowhere. */
#define SERVER_LIST_END {(const char*)16, (const char*)16, NULL}
#include "small_module.h"
