/*
 * Filters an interleaved frame in place, reading from a planar copy and writing to the frame
 * itself. filter splits the colours, resets the marks of the previous frame, then runs process
 * with this host as the thread's current one. The static callbacks note stray calls and stored
 * rows without throwing, and filter turns those notes into its result and error text afterwards.
 */
#include "interleaved_frame_host.h"

#include <algorithm>

#include <abi/pixel_access.h>
#include "thread_current.h"

namespace {

// fetchLine and storePixel carry no context: the frame is the one this
// thread is filtering, so workers on other threads stay apart.
thread_local InterleavedFrameHost* currentFrame = nullptr;

}  // namespace

// The buffer size is computed from width_ and height_, so both must stay declared before planes_.
// Clamping first keeps a negative size from turning into a huge size_t.
InterleavedFrameHost::InterleavedFrameHost(int32_t width, int32_t height, int channels)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      channels_(static_cast<size_t>(channels)),
      planes_(makeFrameBuffer(planeBytes(width_, height_))),
      blankLine_(static_cast<size_t>(width_)),
      rowStored_(static_cast<size_t>(height_)) {}

bool InterleavedFrameHost::filter(const FilterApi& api, FilterInstance instance, uint8_t* frame, std::string& error) {
  const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  uint8_t* const red = planes_.get();
  uint8_t* const green = red + pixels;
  uint8_t* const blue = green + pixels;
  // The copy must be complete before process starts: stores overwrite the frame, and a module that
  // reads neighbouring pixels needs their old values.
  for (size_t at = 0; at < pixels; ++at) {
    const uint8_t* pixel = frame + at * channels_;
    red[at] = pixel[0];
    green[at] = pixel[1];
    blue[at] = pixel[2];
  }
  // The host is reused, so marks left from the previous frame would hide rows skipped in this one.
  // firstOutside_ needs no reset, as it is read only when outsideCalls_ is above zero.
  std::fill(rowStored_.begin(), rowStored_.end(), uint8_t{0});
  frame_ = frame;
  outsideCalls_ = 0;

  PixelAccess access{};
  access.width = width_;
  access.height = height_;
  access.fetchLine = &InterleavedFrameHost::fetchLine;
  access.storePixel = &InterleavedFrameHost::storePixel;
  {
    // The inner scope ends the thread's tie to this host before frame_ is cleared, so no callback
    // can find the host with a null frame.
    const ThreadCurrent<InterleavedFrameHost> current(currentFrame, this);
    api.process(instance, access);
  }
  frame_ = nullptr;

  // Stray calls are reported ahead of unwritten rows, and only one of the two reaches error. The
  // frame has already been written to by then.
  if (outsideCalls_ > 0) {
    error = "the module made " + std::to_string(outsideCalls_) + " calls outside the frame, first: " +
            describe(firstOutside_);
    return false;
  }
  // The count can start at the first unwritten row, since none comes before it. Marks of 1, 0, 1,
  // 0 give 2 rows unwritten, first row 1.
  const auto unwritten = std::find(rowStored_.begin(), rowStored_.end(), uint8_t{0});
  if (unwritten != rowStored_.end()) {
    error = "the module left " + std::to_string(std::count(unwritten, rowStored_.end(), uint8_t{0})) +
            " rows unwritten, first row " + std::to_string(unwritten - rowStored_.begin());
    return false;
  }
  return true;
}

const uint8_t* InterleavedFrameHost::fetchLine(int32_t channel, int32_t y) noexcept {
  if (currentFrame == nullptr) return nullptr;  // called with no frame under way: nothing to serve
  InterleavedFrameHost& frame = *currentFrame;
  if (channel < ChannelRed || channel > ChannelBlue) {
    frame.outside({OutsideCall::BadChannel, channel, y});
    return frame.blankLine_.data();
  }
  if (y < 0 || y >= frame.height_) {
    frame.outside({OutsideCall::FetchRow, channel, y});
    return frame.blankLine_.data();
  }
  const size_t row = static_cast<size_t>(y) * static_cast<size_t>(frame.width_);
  // Planes follow one another, height times width bytes each. In a frame 4 wide and 3 high, row 2
  // of the second plane starts at 12 + 8 = byte 20.
  const size_t plane = static_cast<size_t>(channel - ChannelRed) * static_cast<size_t>(frame.height_) *
                       static_cast<size_t>(frame.width_);
  return frame.planes_.get() + plane + row;
}

void InterleavedFrameHost::storePixel(int32_t x, int32_t y, const uint8_t* rgb) noexcept {
  if (currentFrame == nullptr) return;
  InterleavedFrameHost& frame = *currentFrame;
  // As unsigned, -1 becomes 4294967295, so one comparison rejects both negative and too large
  // values.
  if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(frame.width_) ||
      static_cast<uint32_t>(y) >= static_cast<uint32_t>(frame.height_)) {
    frame.outside({OutsideCall::Store, x, y});
    return;
  }
  frame.rowStored_[static_cast<size_t>(y)] = 1;
  // In an RGBA frame 4 wide, pixel (1, 2) starts at (2 * 4 + 1) * 4 = byte 36. Only three bytes
  // are written, which leaves the fourth, alpha, as it was.
  uint8_t* const pixel =
      frame.frame_ + (static_cast<size_t>(y) * static_cast<size_t>(frame.width_) + static_cast<size_t>(x)) * frame.channels_;
  pixel[0] = rgb[0];
  pixel[1] = rgb[1];
  pixel[2] = rgb[2];
}

// Later calls only raise the count. The numbers are kept raw because building a string here could
// throw inside process.
void InterleavedFrameHost::outside(OutsideCall call) noexcept {
  if (outsideCalls_++ == 0) firstOutside_ = call;
}

// Worded as FrameHost words the same calls.
std::string InterleavedFrameHost::describe(const OutsideCall& call) const {
  switch (call.kind) {
    case OutsideCall::BadChannel: return "fetchLine asked for channel " + std::to_string(call.a);
    case OutsideCall::FetchRow:
      return "fetchLine asked for row " + std::to_string(call.y) + " of a frame of " + std::to_string(height_) + " rows";
    case OutsideCall::Store: break;
  }
  return "storePixel at (" + std::to_string(call.a) + ", " + std::to_string(call.y) + ") outside a frame of " +
         std::to_string(width_) + " x " + std::to_string(height_);
}
