/*
 * Answers the info command with a notice on standard error and exit code 1.
 */
#include <cstdio>

#include "commands.h"

int runInfo(const CommandArgs&) {
  std::fprintf(stderr, "stripehost info: not built yet\n");
  return 1;
}
