// An 8-bit RGB(A) image kept as one plane per channel, the shape in which
// the filter reads its lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct PlanarImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> red, green, blue;
  std::vector<uint8_t> alpha;  // empty when the image has none

  PlanarImage() = default;
  PlanarImage(int32_t w, int32_t h, bool withAlpha = false)
      : width(w), height(h), red(plane()), green(plane()), blue(plane()), alpha(withAlpha ? plane() : std::vector<uint8_t>()) {}

  size_t index(int32_t x, int32_t y) const { return static_cast<size_t>(y) * static_cast<size_t>(width) + x; }
  std::vector<uint8_t>& channel(int c) { return c == 0 ? red : c == 1 ? green : blue; }
  const std::vector<uint8_t>& channel(int c) const { return c == 0 ? red : c == 1 ? green : blue; }

 private:
  std::vector<uint8_t> plane() const {
    const int64_t count = width > 0 && height > 0 ? int64_t{width} * height : 0;
    return std::vector<uint8_t>(static_cast<size_t>(count));
  }
};
