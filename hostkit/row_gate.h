// The rows of an input frame as they arrive while the frame is already
// being filtered: one thread puts rows in place in order and publishes
// them, the host's fetchLine waits for a row not yet there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class RowGate {
 public:
  explicit RowGate(int32_t height) : height_(height) {}

  int32_t ready() const noexcept { return ready_.load(std::memory_order_acquire); }

  // Rows [0, rows) are in place: the producer's side.
  void publish(int32_t rows) noexcept;
  // Every row may be read now: the producer is done, or gave up.
  void openAll() noexcept { publish(height_); }

  // Blocks until row y is in place, and then some: a filter faster than the
  // decoder would otherwise be woken for every row.
  void waitFor(int32_t y) noexcept;

 private:
  const int32_t height_;
  std::atomic<int32_t> ready_{0};
  std::atomic<int32_t> waiters_{0};
  std::atomic<int32_t> wanted_{0};  // the row the waiters wait for
  std::mutex mutex_;
  std::condition_variable arrived_;
};
