#include "signal_guard.h"

#include <pthread.h>

#include <csignal>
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

sigset_t endingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
  return signals;
}

[[noreturn]] void awaitSignal(sigset_t signals) {
  int signal = 0;
  while (sigwait(&signals, &signal) != 0) {
  }
  removeAllTemporaries();
  restoresLock().lock();  // kept: nothing registers or leaves from here on
  for (const std::function<void()>& restore : restores()) restore();
  std::signal(signal, SIG_DFL);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signal);
  pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
  raise(signal);
  std::_Exit(128 + signal);  // not reached: the default action ends the process
}

}  // namespace

void guardAgainstSignals() {
  const sigset_t signals = endingSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Every other signal (SIGWINCH for the terminal, say) is left to the
  // working threads: the waiting one blocks them all.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &before);
  std::thread(awaitSignal, signals).detach();
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

RestoreOnSignal::RestoreOnSignal(std::function<void()> restore) {
  std::lock_guard<std::mutex> held(restoresLock());
  restores().push_back(std::move(restore));
}

RestoreOnSignal::~RestoreOnSignal() {
  std::lock_guard<std::mutex> held(restoresLock());
  restores().pop_back();  // registrations nest: the last one made goes first
}
