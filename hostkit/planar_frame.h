// A frame kept as one plane per channel: fetchLine serves the input's
// planes and storePixel writes an output of the same shape, which the host
// hands on when the frame is done. The filter never sees alpha: the output
// has none, and a host that keeps it takes the input's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "planar_image.h"
#include "row_gate.h"

class PlanarFrame {
 public:
  // With a gate, the input's rows may still be arriving: a fetch of a row
  // not yet there waits for it.
  explicit PlanarFrame(const PlanarImage& input, RowGate* arriving = nullptr)
      : PlanarFrame(input, input.width, input.height, arriving) {}
  // process is told the declared size, which may be 0 or less: the input
  // then holds no pixels.
  PlanarFrame(const PlanarImage& input, int32_t declaredWidth, int32_t declaredHeight, RowGate* arriving = nullptr);
  // Stores into the caller's planes of input's size, which it keeps from
  // frame to frame: each pixel is written once, never cleared first. The
  // output then is the caller's, not output()'s.
  PlanarFrame(const PlanarImage& input, uint8_t* const into[3], RowGate* arriving = nullptr);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // Row y of a plane (0 red, 1 green, 2 blue), y inside the frame.
  const uint8_t* line(uint32_t plane, uint32_t y) {
    if (arriving_ != nullptr && static_cast<int32_t>(y) >= arriving_->ready())
      arriving_->waitFor(static_cast<int32_t>(y));
    return input_[plane] + stride_ * y;
  }
  // (x, y) inside the frame.
  void store(uint32_t x, uint32_t y, const uint8_t* rgb) {
    const size_t at = stride_ * y + x;
    output_[0][at] = rgb[0];
    output_[1][at] = rgb[1];
    output_[2][at] = rgb[2];
  }

  const PlanarImage& output() const { return image_; }
  PlanarImage takeOutput() { return std::move(image_); }

 private:
  int32_t width_;
  int32_t height_;
  RowGate* arriving_;
  size_t stride_;
  const uint8_t* input_[3];
  uint8_t* output_[3];
  PlanarImage image_;
};
