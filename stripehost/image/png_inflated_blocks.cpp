#include "png_inflated_blocks.h"

// One condition for both sides: at most one thread waits on each side, and
// a hand-over is a few hundred kilobytes of rows, so a wake that finds
// nothing for it costs little.
InflatedBlocks::InflatedBlocks(size_t count, size_t blockBytes) {
  for (size_t i = 0; i < count; ++i) {
    // Left as they come: only what is inflated into them takes memory.
    storage_.emplace_back(new uint8_t[blockBytes]);
    empty_.push_back(storage_.back().get());
  }
}

uint8_t* InflatedBlocks::empty() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return stopped_ || !empty_.empty(); });
  if (stopped_) return nullptr;
  uint8_t* const block = empty_.back();
  empty_.pop_back();
  return block;
}

void InflatedBlocks::fill(uint8_t* block, size_t rows) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    full_.push_back({block, rows});
  }
  changed_.notify_all();
}

void InflatedBlocks::end(int code) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    code_ = code;
  }
  changed_.notify_all();
}

bool InflatedBlocks::next(Full& block, int& code) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return ended_ || !full_.empty(); });
  if (full_.empty()) {
    code = code_;
    return false;
  }
  block = full_.front();
  full_.pop_front();
  return true;
}

void InflatedBlocks::giveBack(uint8_t* block) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    empty_.push_back(block);
  }
  changed_.notify_all();
}

void InflatedBlocks::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}
