/*
 * Prints a fixed notice to stderr and reports failure, ignoring its arguments.
 */
#include <cstdio>

#include "commands.h"

int runPanel(const CommandArgs&) {
  std::fprintf(stderr, "stripehost panel: not built yet\n");
  return 1;
}
