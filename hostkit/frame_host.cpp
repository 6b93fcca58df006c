/*
 * Serves a planar frame to a module's process and keeps a record of how the module behaved. run
 * publishes this host in a thread-local pointer; the static callbacks find it there and pass each
 * call through guardedCallback to servedLine or takePixel. Those two count the call and, when
 * tracing, record it before checking its arguments, so a bad call appears in the trace as well as
 * among the violations. rowsNeverStored reads the per-row counts, so it tells something only once
 * run has returned.
 */
#include "frame_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "callback_guard.h"
#include "thread_current.h"

namespace {

// fetchLine and storePixel carry no context: the frame being processed is
// the one this thread is running, so frames on other threads stay apart.
thread_local FrameHost* currentFrame = nullptr;

// Bounds the texts, not the count: after 20 violations there are 8 texts and a count of 20. A
// module that strays on each pixel would otherwise add a string per pixel.
constexpr size_t kViolationsKept = 8;

}  // namespace

bool HostCall::operator==(const HostCall& other) const {
  if (kind != other.kind || a != other.a || y != other.y) return false;
  return kind == Fetch || std::memcmp(rgb, other.rgb, 3) == 0;
}

std::string HostCall::describe() const {
  if (kind == Fetch) return "fetchLine(" + std::to_string(a) + ", " + std::to_string(y) + ")";
  return "storePixel(" + std::to_string(a) + ", " + std::to_string(y) + ", {" + std::to_string(rgb[0]) + ", " +
         std::to_string(rgb[1]) + ", " + std::to_string(rgb[2]) + "})";
}

FrameHost::FrameHost(const PlanarImage& input) : FrameHost(input, input.width, input.height) {}

FrameHost::FrameHost(const PlanarImage& input, int32_t declaredWidth, int32_t declaredHeight)
    : input_(input),
      width_(declaredWidth),
      height_(declaredHeight),
      output_(input.width, input.height, !input.alpha.empty()),
      blankLine_(static_cast<size_t>(std::max(declaredWidth, 0))),
      storesPerRow_(static_cast<size_t>(std::max(declaredHeight, 0))) {
  // A store writes only red, green and blue, so the copy made here is still intact after run.
  output_.alpha = input.alpha;  // the filter never sees alpha: it passes through
}

void FrameHost::run(const FilterApi& api, FilterInstance instance) {
  PixelAccess access{};
  access.width = width_;
  access.height = height_;
  access.fetchLine = &FrameHost::fetchLine;
  access.storePixel = &FrameHost::storePixel;
  // Must be in place before process is called, since the callbacks reach this host only through
  // currentFrame.
  const ThreadCurrent<FrameHost> current(currentFrame, this);
  api.process(instance, access);
}

const uint8_t* FrameHost::fetchLine(int32_t channel, int32_t y) noexcept {
  if (currentFrame == nullptr) return nullptr;  // called with no frame under way: nothing to serve
  FrameHost& frame = *currentFrame;
  // servedLine can throw when the trace or a violation text needs memory, and an exception leaving
  // this noexcept function would end the program.
  return guardedCallback(frame.failures_, "fetchLine", static_cast<const uint8_t*>(frame.blankLine_.data()),
                         [&] { return frame.servedLine(channel, y); });
}

const uint8_t* FrameHost::servedLine(int32_t channel, int32_t y) {
  countCall(fetches_);
  if (tracing_) trace_.push_back({HostCall::Fetch, channel, y, {0, 0, 0}});
  if (channel < ChannelRed || channel > ChannelBlue) {
    violation("fetchLine asked for channel " + std::to_string(channel));
    return blankLine_.data();
  }
  if (y < 0 || y >= height_) {
    violation("fetchLine asked for row " + std::to_string(y) + " of a frame of " + std::to_string(height_) + " rows");
    return blankLine_.data();
  }
  const std::vector<uint8_t>& plane = input_.channel(channel - ChannelRed);
  // An empty plane has no row to point into, so the module reads zeros; this is not counted as a
  // violation.
  if (plane.empty()) return blankLine_.data();
  return plane.data() + input_.index(0, y);
}

void FrameHost::storePixel(int32_t x, int32_t y, const uint8_t* rgb) noexcept {
  if (currentFrame == nullptr) return;
  FrameHost& frame = *currentFrame;
  guardedCallback(frame.failures_, "storePixel", [&] { frame.takePixel(x, y, rgb); });
}

void FrameHost::takePixel(int32_t x, int32_t y, const uint8_t* rgb) {
  countCall(stores_);
  if (tracing_) trace_.push_back({HostCall::Store, x, y, {rgb[0], rgb[1], rgb[2]}});
  if (x < 0 || x >= width_ || y < 0 || y >= height_) {
    violation("storePixel at (" + std::to_string(x) + ", " + std::to_string(y) + ") outside a frame of " +
              std::to_string(width_) + " x " + std::to_string(height_));
    return;
  }
  // One stored pixel is enough to mark a row; gaps within a row are not noticed.
  ++storesPerRow_[static_cast<size_t>(y)];
  const size_t at = output_.index(x, y);
  output_.red[at] = rgb[0];
  output_.green[at] = rgb[1];
  output_.blue[at] = rgb[2];
}

// The limit covers fetches and stores together, and 0 means no limit. With a limit of 10 the tenth
// call passes and the eleventh aborts the whole program.
void FrameHost::countCall(uint64_t& counter) {
  ++counter;
  if (callLimit_ == 0 || fetches_ + stores_ <= callLimit_) return;
  std::fprintf(stderr, "process made more than %llu host calls on a frame of %d x %d: stopped\n",
               static_cast<unsigned long long>(callLimit_), width_, height_);
  std::abort();
}

void FrameHost::violation(std::string what) {
  ++violationCount_;
  if (violations_.size() < kViolationsKept) violations_.push_back(std::move(what));
}

std::vector<int32_t> FrameHost::rowsNeverStored() const {
  std::vector<int32_t> rows;
  // Without columns no store can be inside the frame, so reporting the rows would blame the module
  // for nothing. Otherwise counts of 5, 0, 5, 0 give rows 1 and 3.
  if (width_ <= 0) return rows;
  for (size_t y = 0; y < storesPerRow_.size(); ++y)
    if (storesPerRow_[y] == 0) rows.push_back(static_cast<int32_t>(y));
  return rows;
}
