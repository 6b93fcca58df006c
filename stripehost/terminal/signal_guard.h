// How stripehost ends on SIGINT, SIGTERM or SIGHUP: the signals are
// blocked in every thread and taken by one thread of their own, which
// removes every temporary file (no new one can be started from then on),
// gives the terminal back, and ends the process by the same signal, so
// the shell sees 130 or 143. A handler running beside working threads
// could do neither safely.
#pragma once

#include <signal.h>

#include <functional>
#include <thread>

// While it lives. Make it before any other thread starts: they inherit
// the blocked signals. When it ends, the signal thread is joined and the
// signals unblocked again.
class SignalGuard {
 public:
  SignalGuard();
  ~SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

 private:
  sigset_t before_;
  std::thread waiter_;
};

// Runs restore on an interruption while it lives: e.g. a terminal mode
// put back.
class RestoreOnSignal {
 public:
  explicit RestoreOnSignal(std::function<void()> restore);
  ~RestoreOnSignal();
  RestoreOnSignal(const RestoreOnSignal&) = delete;
  RestoreOnSignal& operator=(const RestoreOnSignal&) = delete;
};
