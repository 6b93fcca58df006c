/*
 * Keeps one status line on standard error current by rewriting it in place as frames finish. The
 * public methods take the mutex before calling the drawing helpers, which rely on it being held,
 * so several threads can report at once. The interrupt cleanup takes the same mutex, so its
 * newline never lands inside a redraw.
 */
#include "progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr size_t kBarWidth = 40;
constexpr size_t kNarrowestBar = 10;

size_t terminalColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

// Rounds before choosing units, so 59.6 reads "1 min 0 s"; from an hour on the seconds are
// dropped, and 3725 reads "1 h 2 min".
std::string duration(double seconds) {
  const long long whole = std::llround(std::max(0.0, seconds));
  if (whole < 1) return "<1 s";
  if (whole < 60) return std::to_string(whole) + " s";
  if (whole < 3600) return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
  return std::to_string(whole / 3600) + " h " + std::to_string(whole / 60 % 60) + " min";
}

}  // namespace

ProgressBar::ProgressBar(size_t total, bool wanted)
    : total_(total), shown_(wanted && isatty(STDERR_FILENO) == 1), endLineOnSignal_([this] {
        std::lock_guard<std::mutex> lock(mutex_);
        if (shown_ && total_ > 0) std::fputs("\n", stderr);
      }) {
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
  // Without this, a line shorter than the bar would leave the bar's tail behind it.
  clear();
  std::fprintf(stderr, "%s\n", line.c_str());
  draw();
}

std::string ProgressBar::counts() const {
  std::string text = std::to_string(done_) + "/" + std::to_string(total_) + " frames";
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  if (done_ > 0 && seconds > 0) {
    // The average since the start: 20 of 100 frames in 10 s give 2.0 frames/s and 40 s left.
    const double rate = static_cast<double>(done_) / seconds;
    char figure[32];
    std::snprintf(figure, sizeof figure, "%.1f", rate);
    text += std::string(", ") + figure + " frames/s";
    if (done_ < total_) text += ", " + duration(static_cast<double>(total_ - done_) / rate) + " left";
  }
  if (failed_ > 0) text += ", " + std::to_string(failed_) + " failed";
  return text;
}

void ProgressBar::draw() {
  if (!shown_ || total_ == 0) return;
  // One column spare: a line filling the last column wraps on some terminals.
  const size_t room = terminalColumns() - 1;
  std::string line = counts();
  // The 3 covers the brackets and the space. With room for 79 and 45 characters of counts, the bar
  // gets 31 cells; below 10 it is left out.
  if (line.size() + 3 + kNarrowestBar <= room) {
    const size_t width = std::min(kBarWidth, room - line.size() - 3);
    const size_t filled = done_ * width / total_;
    line = "[" + std::string(filled, '#') + std::string(width - filled, '.') + "] " + line;
  }
  line.resize(std::min(line.size(), room));
  std::fprintf(stderr, "\r%s\033[K", line.c_str());
  std::fflush(stderr);
}

void ProgressBar::clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
}
