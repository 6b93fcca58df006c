/* A well-made module whose load-time code starts a helper process that
 * outlives every check, holding the descriptors it was given. */
#include "small_module.h"

#include <unistd.h>

__attribute__((constructor)) static void startAHelper(void) {
  if (fork() == 0) {
    sleep(30);
    _exit(0);
  }
}
