/*
 * Prepares an interleaved frame for planar reading: the constructor sizes one buffer for three
 * planes, and attach refills it for each new frame.
 */
#include "interleaved_frame.h"

InterleavedFrame::InterleavedFrame(int32_t width, int32_t height, int channels)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      channels_(static_cast<size_t>(channels)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_)),
      planes_(makeFrameBuffer(planeBytes(width_, height_))) {}

// Fetches read these copies, so a pixel already overwritten in the frame still reads with its
// original colour.
void InterleavedFrame::attach(uint8_t* frame) {
  uint8_t* const red = planes_.get();
  uint8_t* const green = red + pixels_;
  uint8_t* const blue = green + pixels_;
  for (size_t at = 0; at < pixels_; ++at) {
    const uint8_t* pixel = frame + at * channels_;
    red[at] = pixel[0];
    green[at] = pixel[1];
    blue[at] = pixel[2];
  }
  frame_ = frame;
}
