// Blocks of inflated rows handed from the thread that inflates the image
// data to the one that unfilters it, in order, through a fixed few blocks:
// the inflater waits when the unfilterer falls behind, so the memory stays
// bounded however large the frame.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class InflatedBlocks {
 public:
  InflatedBlocks(size_t count, size_t blockBytes);

  struct Full {
    uint8_t* data = nullptr;
    size_t rows = 0;
  };

  // The inflater's side. empty waits for a block to fill; nullptr once the
  // unfilterer has stopped. end is the last call: 0, or what went wrong.
  uint8_t* empty();
  void fill(uint8_t* block, size_t rows);
  void end(int code);

  // The unfilterer's side. next waits for the next full block; false when
  // there are no more, code then what end said. stop tells the inflater to
  // give up.
  bool next(Full& block, int& code);
  void giveBack(uint8_t* block);
  void stop();

 private:
  std::vector<std::unique_ptr<uint8_t[]>> storage_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint8_t*> empty_;
  std::deque<Full> full_;
  bool ended_ = false;
  bool stopped_ = false;
  int code_ = 0;
};
