/*
 * Runs process over a planar frame with little work per call, and can do so while the input is
 * still arriving. The constructor allocates the output and takes raw pointers to all six planes,
 * which the callbacks use directly. Bounds failures go to badFetch and badStore, which count them
 * and word the first. Rows are marked as they are stored, and rowsNeverStored reads the marks
 * after run.
 */
#include "lean_frame_host.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#ifdef __linux__
#include <sys/mman.h>
#endif

#include "thread_current.h"

namespace {

// fetchLine and storePixel carry no context: the frame being processed is
// the one this thread is running, so frames on other threads stay apart.
thread_local LeanFrameHost* currentFrame = nullptr;

// A zeroed plane. Its pages are first touched here, one fault each; on
// Linux, asking for huge pages before that makes a 4K frame's 6,000 faults
// a dozen, a third of the cost of a frame's stores.
void makePlane(std::vector<uint8_t>& plane, size_t size) {
  // Gets the memory without writing to it, so the advice below comes before the zeroing in resize
  // touches the pages.
  plane.reserve(size);
#ifdef __linux__
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  // Rounds the start up and the end down, leaving only whole 2 MiB pages inside the buffer. An 8
  // MiB plane starting at 3 MiB is advised from 4 to 10 MiB.
  const auto begin = (reinterpret_cast<uintptr_t>(plane.data()) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<uintptr_t>(plane.data()) + size) & ~(kHugePage - 1);
  // A small plane may hold no whole huge page. The result is ignored, as a refusal costs only
  // speed.
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
  plane.resize(size);
}

}  // namespace

LeanFrameHost::LeanFrameHost(const PlanarImage& input, RowGate* arriving)
    : arriving_(arriving),
      width_(static_cast<uint32_t>(std::max(input.width, 0))),
      height_(static_cast<uint32_t>(std::max(input.height, 0))),
      rowStored_(height_),
      blankLine_(width_) {
  output_.width = input.width;
  output_.height = input.height;
  for (int c = 0; c < 3; ++c) makePlane(output_.channel(c), size_t{width_} * height_);
  // Taken after makePlane, whose reserve and resize settle where the data lies. Resizing a plane
  // later would leave these pointers dangling, and input must outlive the run.
  for (int c = 0; c < 3; ++c) {
    inputPlanes_[c] = input.channel(c).data();
    outputPlanes_[c] = output_.channel(c).data();
  }
}

void LeanFrameHost::run(const FilterApi& api, FilterInstance instance) {
  PixelAccess access{};
  access.width = static_cast<int32_t>(width_);
  access.height = static_cast<int32_t>(height_);
  access.fetchLine = &LeanFrameHost::fetchLine;
  access.storePixel = &LeanFrameHost::storePixel;
  const ThreadCurrent<LeanFrameHost> current(currentFrame, this);
  api.process(instance, access);
}

const uint8_t* LeanFrameHost::fetchLine(int32_t channel, int32_t y) noexcept {
  if (currentFrame == nullptr) return nullptr;  // called with no frame under way: nothing to serve
  LeanFrameHost& frame = *currentFrame;
  // A channel just below ChannelRed wraps to a huge number, so the single test against 2 covers
  // both sides.
  const auto plane = static_cast<uint32_t>(channel - ChannelRed);
  if (plane > 2 || static_cast<uint32_t>(y) >= frame.height_) return frame.badFetch(channel, y);
  // The bounds check comes first, so there is no waiting for a row the frame does not have. With
  // ready() at 5, rows 0 to 4 are served at once and row 5 waits.
  if (frame.arriving_ != nullptr && y >= frame.arriving_->ready()) frame.arriving_->waitFor(y);
  return frame.inputPlanes_[plane] + size_t{frame.width_} * static_cast<uint32_t>(y);
}

void LeanFrameHost::storePixel(int32_t x, int32_t y, const uint8_t* rgb) noexcept {
  if (currentFrame == nullptr) return;
  LeanFrameHost& frame = *currentFrame;
  if (static_cast<uint32_t>(x) >= frame.width_ || static_cast<uint32_t>(y) >= frame.height_) {
    frame.badStore(x, y);
    return;
  }
  const size_t at = size_t{frame.width_} * static_cast<uint32_t>(y) + static_cast<uint32_t>(x);
  frame.outputPlanes_[0][at] = rgb[0];
  frame.outputPlanes_[1][at] = rgb[1];
  frame.outputPlanes_[2][at] = rgb[2];
  frame.rowStored_[static_cast<uint32_t>(y)] = 1;
}

const uint8_t* LeanFrameHost::badFetch(int32_t channel, int32_t y) noexcept {
  // When channel and row are both wrong, the channel is reported. Its format reads one number, so
  // the 0 passed after it goes unused.
  if (channel < ChannelRed || channel > ChannelBlue)
    violation("fetchLine asked for channel %d", channel, 0);
  else
    violation("fetchLine asked for row %d of a frame of %d rows", y, static_cast<int32_t>(height_));
  return blankLine_.data();
}

void LeanFrameHost::badStore(int32_t x, int32_t y) noexcept {
  if (violationCount_ == 0) {
    char text[160];
    std::snprintf(text, sizeof text, "storePixel at (%d, %d) outside a frame of %u x %u", x, y, width_, height_);
    violationCount_ = 1;
    // The assignment may allocate and throw, which would end the program in a noexcept function.
    // If it fails, the violation still counts but has no text.
    try {
      firstViolation_ = text;
    } catch (...) {
    }
    return;
  }
  ++violationCount_;
}

void LeanFrameHost::violation(const char* format, int32_t a, int32_t b) noexcept {
  // Tested before formatting, so a module that strays on every call costs one increment each time.
  if (violationCount_++ > 0) return;
  char text[160];
  std::snprintf(text, sizeof text, format, a, b);
  try {
    firstViolation_ = text;
  } catch (...) {
  }
}

size_t LeanFrameHost::rowsNeverStored(int32_t& first) const {
  if (width_ == 0) return 0;
  size_t count = 0;
  // Walking down leaves the lowest unwritten row in first: marks of 1, 0, 0 visit row 2, then row
  // 1, and return 2 with first at 1. When no row is missing, first is not touched.
  for (size_t y = rowStored_.size(); y-- > 0;)
    if (rowStored_[y] == 0) {
      ++count;
      first = static_cast<int32_t>(y);
    }
  return count;
}
