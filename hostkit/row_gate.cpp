#include "row_gate.h"

#include <algorithm>

namespace {

constexpr int32_t kRowsPerWake = 32;

}  // namespace

// Sequentially consistent on both sides: either the producer sees a waiter
// and the row it wants, and wakes it, or the waiter sees the rows published.
// Waiters wanting different rows wake at the later one at worst: the last
// publish, of every row, wakes all.
void RowGate::publish(int32_t rows) noexcept {
  ready_.store(rows, std::memory_order_seq_cst);
  if (waiters_.load(std::memory_order_seq_cst) == 0) return;
  if (rows <= wanted_.load(std::memory_order_seq_cst) && rows < height_) return;
  std::lock_guard<std::mutex> lock(mutex_);
  arrived_.notify_all();
}

void RowGate::waitFor(int32_t y) noexcept {
  const auto wanted = static_cast<int32_t>(std::min<int64_t>(height_ - 1, int64_t{y} + kRowsPerWake));
  std::unique_lock<std::mutex> lock(mutex_);
  waiters_.fetch_add(1, std::memory_order_seq_cst);
  wanted_.store(wanted, std::memory_order_seq_cst);
  arrived_.wait(lock, [&] { return ready_.load(std::memory_order_seq_cst) > wanted; });
  waiters_.fetch_sub(1, std::memory_order_seq_cst);
}
