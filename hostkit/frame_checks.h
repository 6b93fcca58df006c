// How much a frame host checks of each call beyond what every host checks
// (bounds, rows stored, the first call outside the frame):
//   LeanChecks  nothing more, for a host that wants only the result at the
//               speed of the module (render, stream);
//   FullChecks  counts every call, can trace them all and stops a process
//               that makes more calls than a frame can need (the validator,
//               the tests, the fuzz targets).
// stored sees every store, storedOffTheRow each store outside the row of
// the store before. The hooks run inside the module's process: none may
// throw.
#pragma once

#include <cstdint>
#include <vector>

#include "callback_guard.h"
#include "host_call.h"

class LeanChecks {
 protected:
  void begin(int32_t, int32_t) noexcept {}
  void fetched(int32_t, int32_t) noexcept {}
  void stored(int32_t, int32_t, const uint8_t*) noexcept {}
  void storedOffTheRow(int32_t) noexcept {}
};

class FullChecks {
 public:
  void recordTrace(bool on) { tracing_ = on; }

  // A process that makes more host calls than this is stuck in a loop: the
  // call past the limit names the frame and ends the program, so a harness
  // reports it instead of waiting forever. 0 sets no limit.
  void limitCalls(uint64_t calls) { callLimit_ = calls; }

  const std::vector<HostCall>& trace() const { return trace_; }
  uint64_t fetchCount() const { return fetches_; }
  uint64_t storeCount() const { return stores_; }

  // Calls whose trace could not be kept (no memory): each was served all
  // the same.
  const CallbackFailures& callbackFailures() const { return failures_; }

 protected:
  void begin(int32_t width, int32_t height) noexcept {
    width_ = width;
    height_ = height;
  }
  void fetched(int32_t channel, int32_t y) noexcept {
    count(fetches_);
    if (tracing_) keep({HostCall::Fetch, channel, y, {0, 0, 0}});
  }
  void stored(int32_t x, int32_t y, const uint8_t* rgb) noexcept {
    count(stores_);
    if (tracing_) keep({HostCall::Store, x, y, {rgb[0], rgb[1], rgb[2]}});
  }
  void storedOffTheRow(int32_t) noexcept {}

 private:
  void count(uint64_t& counter) noexcept {
    ++counter;
    if (callLimit_ != 0 && fetches_ + stores_ > callLimit_) stopAtTheLimit();
  }
  void keep(const HostCall& call) noexcept {
    guardedCallback(failures_, "trace", [&] { trace_.push_back(call); });
  }
  [[noreturn]] void stopAtTheLimit() const noexcept;

  bool tracing_ = false;
  uint64_t callLimit_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<HostCall> trace_;
  uint64_t fetches_ = 0;
  uint64_t stores_ = 0;
  CallbackFailures failures_;
};
