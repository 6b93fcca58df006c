/* The module's load-time code starts a helper process and then never
 * returns. */
#include "small_module.h"

#include <unistd.h>

__attribute__((constructor)) static void startAHelperAndHang(void) {
  if (fork() == 0) {
    sleep(30);
    _exit(0);
  }
  sleep(30);
}
