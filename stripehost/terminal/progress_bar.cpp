#include "progress_bar.h"

#include <unistd.h>

namespace {

constexpr size_t kBarWidth = 40;

}  // namespace

ProgressBar::ProgressBar(size_t total) : total_(total), shown_(isatty(STDERR_FILENO) == 1) {
  std::lock_guard<std::mutex> lock(mutex_);
  draw();
}

ProgressBar::~ProgressBar() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (shown_ && total_ > 0) std::fputs("\n", stderr);  // the final count stays on the screen
}

void ProgressBar::advance(bool failed) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++done_;
  if (failed) ++failed_;
  draw();
}

void ProgressBar::say(const std::string& line) {
  std::lock_guard<std::mutex> lock(mutex_);
  clear();
  std::fprintf(stderr, "%s\n", line.c_str());
  draw();
}

void ProgressBar::draw() {
  if (!shown_ || total_ == 0) return;
  const size_t filled = done_ * kBarWidth / total_;
  std::string bar(filled, '#');
  bar.append(kBarWidth - filled, '.');
  std::fprintf(stderr, "\r[%s] %zu/%zu frames", bar.c_str(), done_, total_);
  if (failed_ > 0) std::fprintf(stderr, ", %zu failed", failed_);
  std::fflush(stderr);
}

void ProgressBar::clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}
