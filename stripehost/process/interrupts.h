// How stripehost ends on SIGINT, SIGTERM or SIGHUP: one service, with a
// policy chosen per command. The signals are blocked in every thread and
// taken by one thread of their own, since a handler running beside working
// threads could do nothing safely. Whatever the policy, the process ends by
// the signal that came, so the shell sees 130 or 143:
//   StopNow        at once: the clean-ups run (the files being written are
//                  removed first and no new one is begun, then the scoped
//                  clean-ups, innermost first) and the process ends;
//   StopAfterUnit  the signal is noted and stopFd() becomes readable; the
//                  command finishes the unit in hand (the frame being
//                  written) and then ends by it;
//   StopServing    the stop action runs (a server stops once the requests
//                  in flight are answered); the command ends by the signal
//                  when it returns.
// Under the last two a second signal stops at once. ByDefault installs
// nothing: the signal's own default action ends the process, and with it
// any child that dies with its parent.
#pragma once

#include <signal.h>

#include <functional>
#include <mutex>
#include <thread>

enum class InterruptPolicy { ByDefault, StopNow, StopAfterUnit, StopServing };

class InterruptService {
 public:
  // One per process, made before any other thread starts: they inherit the
  // blocked signals. When it ends, the signal thread is joined, the
  // signals unblocked again, and one that came late ends the process then.
  explicit InterruptService(InterruptPolicy policy);
  ~InterruptService();
  InterruptService(const InterruptService&) = delete;
  InterruptService& operator=(const InterruptService&) = delete;

  // StopServing: what the first signal does, on the signal thread; run at
  // once when a signal came before it was set.
  void onStop(std::function<void()> stop);

  // Readable once a signal has come; -1 under ByDefault or StopNow.
  int stopFd() const { return stopRead_; }
  // The signal that came, 0 while none has.
  int signal() const;

  // Ends the process by the signal that came, after the clean-ups; returns
  // when none came.
  void endIfInterrupted() const;

 private:
  void await();

  InterruptPolicy policy_;
  sigset_t before_;
  std::thread waiter_;
  int stopRead_ = -1;
  int stopWrite_ = -1;
  std::mutex stopLock_;
  std::function<void()> stop_;
};

// Runs when an interruption ends the process, while it lives: a terminal
// mode put back, a line ended, a message said. Nothing is registered or
// removed once an interruption has begun.
class InterruptCleanup {
 public:
  explicit InterruptCleanup(std::function<void()> cleanup);
  ~InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;

 private:
  void* entry_;
};

// Runs before every scoped clean-up when an interruption ends the process,
// for the rest of the process: what stops files being written and removes
// the unfinished ones.
void addFirstInterruptCleanup(void (*cleanup)());
