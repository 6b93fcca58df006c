/*
 * Turns SIGINT, SIGTERM and SIGHUP into a stored number and a byte in a pipe. The constructor
 * makes the pipe before it installs the handler, and the destructor puts the old handlers back
 * before it closes the pipe, so the handler meets ready descriptors or -1. All of this state is
 * global to the process, so two live instances would overwrite each other's.
 */
#include "interrupt_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace {

std::atomic<int> arrived{0};
int wakeRead = -1;
int wakeWrite = -1;
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction replaced[3];

extern "C" void noteInterrupt(int signal) {
  int none = 0;
  // Swaps only from 0, so the first signal is kept: SIGINT (2) followed by SIGTERM (15) leaves 2.
  arrived.compare_exchange_strong(none, signal);
  if (wakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(wakeWrite, &byte, 1);
  }
}

}  // namespace

InterruptRequest::InterruptRequest() {
  arrived = 0;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead = ends[0];
    wakeWrite = ends[1];
  }
  struct sigaction action {};
  action.sa_handler = noteInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (size_t i = 0; i < 3; ++i) sigaction(kInterrupts[i], &action, &replaced[i]);
}

InterruptRequest::~InterruptRequest() {
  for (size_t i = 0; i < 3; ++i) sigaction(kInterrupts[i], &replaced[i], nullptr);
  if (wakeRead >= 0) close(wakeRead);
  if (wakeWrite >= 0) close(wakeWrite);
  wakeRead = wakeWrite = -1;
}

int InterruptRequest::pollFd() const { return wakeRead; }

int InterruptRequest::signal() const { return arrived.load(); }

void InterruptRequest::endBySignal() const {
  const int signal = arrived.load();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
  std::_Exit(128 + signal);
}
