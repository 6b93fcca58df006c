#include "interrupts.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <list>
#include <vector>

namespace {

// The one set of signals that ask a command to stop.
sigset_t stopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
  return signals;
}

// The service's own wake-up at its end; the same signal from elsewhere is
// ignored while the service lives.
constexpr int kWakeSignal = SIGUSR1;

std::atomic<int> arrived{0};
std::atomic<bool> serviceEnding{false};

std::mutex& cleanupLock() {
  static std::mutex mutex;
  return mutex;
}

std::list<std::function<void()>>& scopedCleanups() {
  static std::list<std::function<void()>> list;
  return list;
}

std::vector<void (*)()>& firstCleanups() {
  static std::vector<void (*)()> list;
  return list;
}

// fd moved above the standard streams: a closed standard stream must stay
// closed, for the command to see it so, not be taken by our own pipe.
int aboveStandardStreams(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  close(fd);
  return moved;
}

// The clean-ups, then the signal's own default action on this thread.
[[noreturn]] void endBy(int signal) {
  cleanupLock().lock();  // kept: nothing registers or leaves from here on
  for (void (*cleanup)() : firstCleanups()) cleanup();
  // The innermost first: a terminal is given back before a message that
  // must appear on the person's screen.
  for (auto cleanup = scopedCleanups().rbegin(); cleanup != scopedCleanups().rend(); ++cleanup) (*cleanup)();
  std::signal(signal, SIG_DFL);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signal);
  pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
  raise(signal);
  std::_Exit(128 + signal);  // not reached: the default action ends the process
}

}  // namespace

InterruptService::InterruptService(InterruptPolicy policy) : policy_(policy) {
  arrived = 0;
  serviceEnding = false;
  if (policy_ == InterruptPolicy::ByDefault) return;
  if (policy_ != InterruptPolicy::StopNow) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
      stopRead_ = aboveStandardStreams(ends[0]);
      stopWrite_ = aboveStandardStreams(ends[1]);
    }
  }
  sigset_t signals = stopSignals();
  sigaddset(&signals, kWakeSignal);
  pthread_sigmask(SIG_BLOCK, &signals, &before_);
  // Every other signal (SIGWINCH for the terminal, say) is left to the
  // working threads: the waiting one blocks them all.
  sigset_t all, working;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &working);
  waiter_ = std::thread(&InterruptService::await, this);
  pthread_sigmask(SIG_SETMASK, &working, nullptr);
}

InterruptService::~InterruptService() {
  if (policy_ == InterruptPolicy::ByDefault) return;
  serviceEnding = true;
  pthread_kill(waiter_.native_handle(), kWakeSignal);
  waiter_.join();
  if (stopRead_ >= 0) close(stopRead_);
  if (stopWrite_ >= 0) close(stopWrite_);
  // A signal that came after the work ended is taken now, by its default.
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

void InterruptService::await() {
  sigset_t signals = stopSignals();
  sigaddset(&signals, kWakeSignal);
  for (;;) {
    int signal = 0;
    if (sigwait(&signals, &signal) != 0) continue;
    if (signal == kWakeSignal) {
      if (serviceEnding) return;
      continue;
    }
    int none = 0;
    const bool first = arrived.compare_exchange_strong(none, signal);
    if (policy_ == InterruptPolicy::StopNow || !first) endBy(signal);
    if (stopWrite_ >= 0) {
      const char byte = 1;
      [[maybe_unused]] const ssize_t ignored = write(stopWrite_, &byte, 1);
    }
    std::lock_guard<std::mutex> held(stopLock_);
    if (stop_) stop_();
  }
}

void InterruptService::onStop(std::function<void()> stop) {
  std::lock_guard<std::mutex> held(stopLock_);
  stop_ = std::move(stop);
  if (arrived != 0 && stop_) stop_();
}

int InterruptService::signal() const { return arrived.load(); }

void InterruptService::endIfInterrupted() const {
  if (const int signal = arrived.load(); signal != 0) endBy(signal);
}

InterruptCleanup::InterruptCleanup(std::function<void()> cleanup) {
  std::lock_guard<std::mutex> held(cleanupLock());
  scopedCleanups().push_back(std::move(cleanup));
  entry_ = &scopedCleanups().back();
}

InterruptCleanup::~InterruptCleanup() {
  std::lock_guard<std::mutex> held(cleanupLock());
  scopedCleanups().remove_if([this](const std::function<void()>& cleanup) { return &cleanup == entry_; });
}

void addFirstInterruptCleanup(void (*cleanup)()) {
  std::lock_guard<std::mutex> held(cleanupLock());
  firstCleanups().push_back(cleanup);
}
