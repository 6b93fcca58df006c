// A frame kept interleaved, 8-bit RGB or RGBA as video tools pass it,
// filtered in place: its colour is split into planes for fetchLine, and
// storePixel writes the frame's own colour bytes, so alpha passes through.
// The planes are made once and reused frame after frame.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "frame_buffer.h"

class InterleavedFrame {
 public:
  // channels: 3 (RGB) or 4 (RGBA).
  InterleavedFrame(int32_t width, int32_t height, int channels);

  // The host's own memory besides the frame: the planes.
  static size_t planeBytes(int32_t width, int32_t height) {
    return 3 * static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
  }
  size_t frameBytes() const { return pixels_ * channels_; }

  // The frameBytes() bytes at frame are the next to filter.
  void attach(uint8_t* frame);

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

  // Row y of a plane (0 red, 1 green, 2 blue), y inside the frame.
  const uint8_t* line(uint32_t plane, uint32_t y) const {
    return planes_.get() + plane * pixels_ + static_cast<size_t>(width_) * y;
  }
  // The first store in row y: the frame's own pixels are there already.
  void beginRow(uint32_t) {}
  // What storing a pixel reads, copied where the host's storePixel finds
  // it at once: the row's place is worked out once a row.
  struct Stores {
    uint8_t* frame = nullptr;
    size_t width = 0;
    size_t channels = 0;
    uint8_t* row = nullptr;  // row y, once enter(y)

    // y inside the frame.
    void enter(uint32_t y) { row = frame + width * y * channels; }
    // x inside the row entered.
    void store(uint32_t x, const uint8_t* rgb) const {
      // All read before any byte is written, and each byte by a load of its
      // own: the module has just stored them one by one, and a wider load
      // of them waits for those stores to reach the cache (about as long as
      // the rest of the call), where a byte load takes each from its store.
      const volatile uint8_t* const bytes = rgb;
      const uint8_t red = bytes[0], green = bytes[1], blue = bytes[2];
      uint8_t* const pixel = row + x * channels;
      pixel[0] = red;
      pixel[1] = green;
      pixel[2] = blue;
    }
  };
  Stores stores() const { return {frame_, static_cast<size_t>(width_), channels_, nullptr}; }

 private:
  int32_t width_;
  int32_t height_;
  size_t channels_;
  size_t pixels_;
  FrameBuffer planes_;  // red, green, blue, one after another
  uint8_t* frame_ = nullptr;
};
