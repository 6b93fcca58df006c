/*
 * Splits an attached frame's colour into separate planes, so stores made later into the frame
 * leave what fetchLine reads unchanged.
 */
#include "interleaved_frame.h"

#include "colour_split.h"

InterleavedFrame::InterleavedFrame(int32_t width, int32_t height, int channels)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      channels_(static_cast<size_t>(channels)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_)),
      planes_(makeFrameBuffer(planeBytes(width_, height_))) {}

void InterleavedFrame::attach(uint8_t* frame) {
  uint8_t* const red = planes_.get();
  // Plane p starts at p * pixels_, where line() looks for it.
  splitColour(frame, pixels_, channels_, red, red + pixels_, red + 2 * pixels_);
  frame_ = frame;
}
