/*
 * Ignores its arguments, prints a notice to stderr and returns 1.
 */
#include <cstdio>

#include "commands.h"

int runDemo(const CommandArgs&) {
  std::fprintf(stderr, "stripehost demo: not built yet\n");
  return 1;
}
