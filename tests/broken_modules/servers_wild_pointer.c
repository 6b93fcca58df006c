/* The record's server list pointer points nowhere. */
#define SERVER_LIST ((const void*)16)
#include "small_module.h"
