/*
 * Maps fuzz bytes to a process input and back, and spreads its pixel bytes over a frame. Decoder
 * and encoder share one field order and must change together.
 */
#include "process_input.h"

#include <algorithm>

#include "input_bytes.h"
#include "raw_settings.h"

namespace {

constexpr int32_t kSides = kLargestSide - kSmallestSide + 1;

// Wraps over 67 sides: byte 0 gives -2, 66 gives 64 and 67 gives -2 again.
int32_t sideOf(uint8_t byte) { return byte % kSides + kSmallestSide; }

uint8_t byteOf(int32_t side) { return static_cast<uint8_t>(std::clamp(side, kSmallestSide, kLargestSide) - kSmallestSide); }

}  // namespace

bool decodeProcessInput(const uint8_t* data, size_t size, ProcessInput& input) {
  if (size < kRawSettingsBytes + 2) return false;
  InputReader reader(data, size);
  input.settings = takeRawSettings(reader);
  input.width = sideOf(reader.take<uint8_t>());
  input.height = sideOf(reader.take<uint8_t>());
  input.pixels = reader.rest();
  return true;
}

std::vector<uint8_t> encodeProcessInput(const ProcessInput& input) {
  InputWriter writer;
  putRawSettings(writer, input.settings);
  writer.put(byteOf(input.width)).put(byteOf(input.height)).append(input.pixels);
  return writer.bytes();
}

PlanarImage frameOf(const ProcessInput& input) {
  PlanarImage image(std::max(input.width, 0), std::max(input.height, 0));
  if (input.pixels.empty()) return image;
  size_t next = 0;
  // next runs on from plane to plane: pixels 10, 20, 30 on a 2 x 1 frame give red 10 20, green 30
  // 10, blue 20 30.
  for (int c = 0; c < 3; ++c)
    for (uint8_t& value : image.channel(c)) value = input.pixels[next++ % input.pixels.size()];
  return image;
}
