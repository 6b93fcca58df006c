#include "row_gate.h"

// Sequentially consistent on both sides: either the producer sees a waiter
// and wakes it, or the waiter sees the rows published.
void RowGate::publish(int32_t rows) noexcept {
  ready_.store(rows, std::memory_order_seq_cst);
  if (waiters_.load(std::memory_order_seq_cst) == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  arrived_.notify_all();
}

void RowGate::waitFor(int32_t y) noexcept {
  std::unique_lock<std::mutex> lock(mutex_);
  waiters_.fetch_add(1, std::memory_order_seq_cst);
  arrived_.wait(lock, [&] { return ready_.load(std::memory_order_seq_cst) > y; });
  waiters_.fetch_sub(1, std::memory_order_seq_cst);
}
