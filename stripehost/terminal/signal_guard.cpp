#include "signal_guard.h"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <list>
#include <mutex>
#include <thread>

#include <stripehost/image/temporary_files.h>

namespace {

std::mutex& restoresLock() {
  static std::mutex mutex;
  return mutex;
}

std::list<std::function<void()>>& restores() {
  static std::list<std::function<void()>> list;
  return list;
}

// The guard's own wake-up at its end; the same signal from elsewhere is
// ignored while the guard lives.
constexpr int kWakeSignal = SIGUSR1;
std::atomic<bool> guardEnding{false};

sigset_t endingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
  return signals;
}

void awaitSignal(sigset_t signals) {
  sigaddset(&signals, kWakeSignal);
  int signal = 0;
  for (;;) {
    if (sigwait(&signals, &signal) != 0) continue;
    if (signal != kWakeSignal) break;
    if (guardEnding) return;
  }
  removeAllTemporaries();
  restoresLock().lock();  // kept: nothing registers or leaves from here on
  // The innermost first: a terminal is given back before a message that
  // must appear on the person's screen.
  for (auto restore = restores().rbegin(); restore != restores().rend(); ++restore) (*restore)();
  std::signal(signal, SIG_DFL);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signal);
  pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
  raise(signal);
  std::_Exit(128 + signal);  // not reached: the default action ends the process
}

}  // namespace

SignalGuard::SignalGuard() {
  sigset_t signals = endingSignals();
  sigaddset(&signals, kWakeSignal);
  pthread_sigmask(SIG_BLOCK, &signals, &before_);
  // Every other signal (SIGWINCH for the terminal, say) is left to the
  // working threads: the waiting one blocks them all.
  sigset_t all, working;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &working);
  waiter_ = std::thread(awaitSignal, endingSignals());
  pthread_sigmask(SIG_SETMASK, &working, nullptr);
}

SignalGuard::~SignalGuard() {
  guardEnding = true;
  pthread_kill(waiter_.native_handle(), kWakeSignal);
  waiter_.join();
  // A signal that came after the work ended is taken now, by its default.
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

RestoreOnSignal::RestoreOnSignal(std::function<void()> restore) {
  std::lock_guard<std::mutex> held(restoresLock());
  restores().push_back(std::move(restore));
}

RestoreOnSignal::~RestoreOnSignal() {
  std::lock_guard<std::mutex> held(restoresLock());
  restores().pop_back();  // registrations nest: the last one made goes first
}
