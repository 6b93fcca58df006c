/*
 * Asks for a larger pipe buffer where the system has F_SETPIPE_SZ.
 */
#include "stream_pipe.h"

#include <fcntl.h>

void enlargePipe(int fd) noexcept {
#ifdef F_SETPIPE_SZ
  fcntl(fd, F_SETPIPE_SZ, static_cast<int>(kStreamPipeBytes));
#else
  (void)fd;
#endif
}
