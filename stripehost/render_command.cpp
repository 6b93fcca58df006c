/*
 * Answers the render command with a message on standard error and 1.
 */
#include <cstdio>

#include "commands.h"

int runRender(const CommandArgs&) {
  std::fprintf(stderr, "stripehost render: not built yet\n");
  return 1;
}
