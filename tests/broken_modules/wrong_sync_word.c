/* The record's first word is one off. */
#define SYNC_WORD 0x04121995u
#include "small_module.h"
