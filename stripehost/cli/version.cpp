/*
 * Joins the name and STRIPEHOST_VERSION into one literal at compile time; the returned pointer
 * stays valid throughout.
 */
#include "version.h"

const char* versionLine() { return "stripehost " STRIPEHOST_VERSION; }
