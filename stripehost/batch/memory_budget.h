// The memory a batch's frames may hold at once, shared by its workers: a
// worker whose frame does not fit beside the others' waits until they are
// done, so many large frames take turns instead of exhausting the machine.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class MemoryBudget {
 public:
  explicit MemoryBudget(uint64_t bytes) : total_(bytes) {}

  // Waits until bytes fit; false at once when they are more than the whole
  // budget, which no amount of waiting makes room for.
  bool acquire(uint64_t bytes);
  // Takes bytes only when they fit now.
  bool tryAcquire(uint64_t bytes);
  void release(uint64_t bytes);
  // Whether a worker waits for room: one that keeps memory lets it go.
  bool waitedFor() const { return waiting_.load(std::memory_order_relaxed) > 0; }
  uint64_t total() const { return total_; }

 private:
  const uint64_t total_;
  uint64_t held_ = 0;
  std::atomic<int> waiting_{0};
  std::mutex mutex_;
  std::condition_variable freed_;
};

// A share of the budget held for one frame, given back when it ends.
class BudgetShare {
 public:
  BudgetShare(MemoryBudget& budget, uint64_t bytes) : budget_(budget), bytes_(bytes), held_(budget.acquire(bytes)) {}
  BudgetShare(const BudgetShare&) = delete;
  BudgetShare& operator=(const BudgetShare&) = delete;
  ~BudgetShare() {
    if (held_) budget_.release(bytes_);
  }
  bool held() const { return held_; }

 private:
  MemoryBudget& budget_;
  uint64_t bytes_;
  bool held_;
};

// Half of the machine's physical memory.
uint64_t defaultMemoryBudget();

// What rendering one frame holds at its peak: the input planes while the
// output planes fill, then the output planes and the compressed file.
uint64_t frameMemory(int32_t width, int32_t height, bool alpha);
