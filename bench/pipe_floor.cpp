// Standard input to standard output through pipes as large as stream's,
// with nothing done to the bytes: the floor under stripehost stream, what
// its pipes alone carry. Set between two cats as stream is.
//   cat IN | pipe_floor | cat >/dev/null
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <stripehost/batch/stream_pipe.h>

int main() {
  enlargePipe(STDIN_FILENO);
  enlargePipe(STDOUT_FILENO);
  std::vector<char> buffer(kStreamPipeBytes);
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, buffer.data(), buffer.size());
    if (got == 0) return 0;
    if (got < 0) {
      if (errno == EINTR) continue;
      std::fprintf(stderr, "pipe_floor: cannot read standard input: %s\n", std::strerror(errno));
      return 1;
    }
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = write(STDOUT_FILENO, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        std::fprintf(stderr, "pipe_floor: cannot write standard output: %s\n", std::strerror(errno));
        return 1;
      }
      done += put;
    }
  }
}
