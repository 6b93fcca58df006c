// A frame kept as one plane per channel: fetchLine serves the input's
// planes and storePixel writes an output of the same shape, which the host
// hands on when the frame is done. The filter never sees alpha: the output
// has none, and a host that keeps it takes the input's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "planar_image.h"
#include "row_gate.h"

class PlanarFrame {
 public:
  // No frame yet: one comes with attach.
  PlanarFrame() : PlanarFrame(PlanarImage(), 0, 0) {}
  // With a gate, the input's rows may still be arriving: a fetch of a row
  // not yet there waits for it.
  explicit PlanarFrame(const PlanarImage& input, RowGate* arriving = nullptr)
      : PlanarFrame(input, input.width, input.height, arriving) {}
  // process is told the declared size, which may be 0 or less: the input
  // then holds no pixels.
  PlanarFrame(const PlanarImage& input, int32_t declaredWidth, int32_t declaredHeight, RowGate* arriving = nullptr);

  // The next input, of a host kept from frame to frame: output planes of
  // the frame's size are kept too, already in memory, so only the first
  // frame pays for making them. Output handed out before is overwritten.
  void attach(const PlanarImage& input, RowGate* arriving = nullptr);

  // The output planes kept are of a frame of width x height.
  bool holdsOutputFor(int32_t width, int32_t height) const {
    const size_t pixels = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    return pixels > 0 && image_.width == width && image_.height == height && image_.red.size() == pixels &&
           image_.green.size() == pixels && image_.blue.size() == pixels;
  }

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // Row y of a plane (0 red, 1 green, 2 blue), y inside the frame.
  const uint8_t* line(uint32_t plane, uint32_t y) {
    if (arriving_ != nullptr && static_cast<int32_t>(y) >= arriving_->ready())
      arriving_->waitFor(static_cast<int32_t>(y));
    return input_[plane] + stride_ * y;
  }
  // The first store in row y, inside the frame: kept planes still hold the
  // frame before, and a pixel the module leaves is 0 as in new planes.
  void beginRow(uint32_t y) {
    if (!earlierFrame_) return;
    for (uint8_t* plane : output_) std::fill_n(plane + stride_ * y, stride_, uint8_t{0});
  }
  // What storing a pixel reads, copied where the host's storePixel finds
  // it at once: the row's place in each plane is worked out once a row.
  struct Stores {
    size_t stride = 0;
    uint8_t* planes[3] = {};
    uint8_t* row[3] = {};  // row y of each plane, once enter(y)

    // y inside the frame.
    void enter(uint32_t y) {
      for (int c = 0; c < 3; ++c) row[c] = planes[c] + stride * y;
    }
    // x inside the row entered. Everything is read before anything is
    // written, which the compiler may not reorder: a byte written may be any.
    void store(uint32_t x, const uint8_t* rgb) const {
      const uint8_t red = rgb[0], green = rgb[1], blue = rgb[2];
      uint8_t* const redRow = row[0];
      uint8_t* const greenRow = row[1];
      uint8_t* const blueRow = row[2];
      redRow[x] = red;
      greenRow[x] = green;
      blueRow[x] = blue;
    }
  };
  Stores stores() const { return {stride_, {output_[0], output_[1], output_[2]}, {}}; }

  const PlanarImage& output() const { return image_; }
  // The output's alpha is the host's to set: the filter never sees it.
  PlanarImage& output() { return image_; }
  PlanarImage takeOutput() { return std::move(image_); }

 private:
  void pointAt(const PlanarImage& input);

  int32_t width_;
  int32_t height_;
  RowGate* arriving_;
  size_t stride_;
  const uint8_t* input_[3];
  uint8_t* output_[3];
  PlanarImage image_;
  bool earlierFrame_ = false;  // the output planes hold the frame before
};
