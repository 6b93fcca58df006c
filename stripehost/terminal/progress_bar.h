// A one-line progress bar on a terminal's standard error; other lines
// printed through it appear above the bar instead of through it, and the
// final count stays when the bar is done.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

class ProgressBar {
 public:
  // Draws nothing when standard error is not a terminal.
  explicit ProgressBar(size_t total);
  ~ProgressBar();

  void advance(bool failed);
  // Prints one line on standard error.
  void say(const std::string& line);

 private:
  void draw();
  void clear();

  std::mutex mutex_;
  const size_t total_;
  size_t done_ = 0;
  size_t failed_ = 0;
  const bool shown_;
};
