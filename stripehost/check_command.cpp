/*
 * Answers the check command with a message on stderr and exit code 1, whatever its arguments.
 */
#include <cstdio>

#include "commands.h"

int runCheck(const CommandArgs&) {
  std::fprintf(stderr, "stripehost check: not built yet\n");
  return 1;
}
