// A one-line progress bar on a terminal's standard error: frames done,
// frames per second and the time left. It is cut to the terminal's width,
// so it never wraps and never scrolls; other lines printed through it
// appear above the bar instead of through it, and the final count stays
// when the bar is done (or the process is interrupted).
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

#include <stripehost/process/interrupts.h>

class ProgressBar {
 public:
  // Draws nothing when standard error is not a terminal, or when not wanted
  // (--quiet); say() still prints.
  explicit ProgressBar(size_t total, bool wanted = true);
  ~ProgressBar();

  void advance(bool failed);
  // Prints one line on standard error.
  void say(const std::string& line);

 private:
  void draw();
  void clear();
  std::string counts() const;

  std::mutex mutex_;
  const size_t total_;
  size_t done_ = 0;
  size_t failed_ = 0;
  const bool shown_;
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  InterruptCleanup endLineOnSignal_;
};
