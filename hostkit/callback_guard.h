// The host's side of the boundary firewall: a host callback runs its body
// here, so no exception (an allocation failure included) can reach the
// module, which is C and cannot unwind. A failure is kept for the host to
// report, and the callback returns its safe value.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>

// Failures of a host's callbacks: how many, and the first one described.
// Keeping one allocates nothing, since it may be an allocation that failed.
class CallbackFailures {
 public:
  void note(const char* callback, const char* what) noexcept {
    if (count_++ == 0) std::snprintf(first_, sizeof first_, "%s: %s", callback, what);
  }
  uint64_t count() const noexcept { return count_; }
  // "storePixel: std::bad_alloc"; empty when there was none.
  const char* first() const noexcept { return first_; }

 private:
  uint64_t count_ = 0;
  char first_[160] = {};
};

template <class Result, class Body>
Result guardedCallback(CallbackFailures& failures, const char* callback, Result safe, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& error) {
    failures.note(callback, error.what());
  } catch (...) {
    failures.note(callback, "an unknown exception");
  }
  return safe;
}

template <class Body>
void guardedCallback(CallbackFailures& failures, const char* callback, Body&& body) noexcept {
  try {
    body();
  } catch (const std::exception& error) {
    failures.note(callback, error.what());
  } catch (...) {
    failures.note(callback, "an unknown exception");
  }
}
