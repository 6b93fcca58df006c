/*
 * Counts the bytes held under a mutex, blocks callers until their share fits, and estimates the
 * budget and one frame's need.
 */
#include "memory_budget.h"

#include <unistd.h>

bool MemoryBudget::acquire(uint64_t bytes) {
  if (bytes > total_) return false;
  std::unique_lock<std::mutex> lock(mutex_);
  if (held_ + bytes > total_) {
    // Counted only while blocked, so waitedFor tells workers that keep memory when to let it go.
    ++waiting_;
    freed_.wait(lock, [&] { return held_ + bytes <= total_; });
    --waiting_;
  }
  held_ += bytes;
  return true;
}

bool MemoryBudget::tryAcquire(uint64_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (held_ + bytes > total_) return false;
  held_ += bytes;
  return true;
}

void MemoryBudget::release(uint64_t bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ -= bytes;
  }
  // Waiters want different amounts, so waking just one might pick a request that still does not
  // fit.
  freed_.notify_all();
}

uint64_t defaultMemoryBudget() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGE_SIZE);
  // sysconf gives -1 when it cannot tell; 4 GiB is assumed then.
  if (pages <= 0 || pageSize <= 0) return uint64_t{4} << 30;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize) / 2;
}

uint64_t frameMemory(int32_t width, int32_t height, bool alpha) {
  const uint64_t planes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * (alpha ? 4 : 3);
  // Two frames of planes, and the decoder's and encoder's working buffers
  // and the kept chunks on top.
  constexpr uint64_t kWorkingBytes = uint64_t{48} << 20;
  return 2 * planes + kWorkingBytes;
}
