#include "process_input.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kSides = kLargestSide - kSmallestSide + 1;

template <class Value>
Value take(const uint8_t*& at) {
  Value value;
  std::memcpy(&value, at, sizeof value);
  at += sizeof value;
  return value;
}

template <class Value>
void put(std::vector<uint8_t>& bytes, Value value) {
  const auto* raw = reinterpret_cast<const uint8_t*>(&value);
  bytes.insert(bytes.end(), raw, raw + sizeof value);
}

int32_t sideOf(uint8_t byte) { return byte % kSides + kSmallestSide; }

uint8_t byteOf(int32_t side) { return static_cast<uint8_t>(std::clamp(side, kSmallestSide, kLargestSide) - kSmallestSide); }

}  // namespace

bool decodeProcessInput(const uint8_t* data, size_t size, ProcessInput& input) {
  if (size < kProcessHeaderBytes) return false;
  const uint8_t* at = data;
  input.settings.stepSize = take<int32_t>(at);
  input.settings.softenMode = take<int32_t>(at);
  input.settings.thickness = take<int32_t>(at);
  input.settings.darkFactor = take<double>(at);
  input.settings.boostFactor = take<double>(at);
  input.width = sideOf(take<uint8_t>(at));
  input.height = sideOf(take<uint8_t>(at));
  input.pixels.assign(at, data + size);
  return true;
}

std::vector<uint8_t> encodeProcessInput(const ProcessInput& input) {
  std::vector<uint8_t> bytes;
  put(bytes, input.settings.stepSize);
  put(bytes, input.settings.softenMode);
  put(bytes, input.settings.thickness);
  put(bytes, input.settings.darkFactor);
  put(bytes, input.settings.boostFactor);
  bytes.push_back(byteOf(input.width));
  bytes.push_back(byteOf(input.height));
  bytes.insert(bytes.end(), input.pixels.begin(), input.pixels.end());
  return bytes;
}

PlanarImage frameOf(const ProcessInput& input) {
  PlanarImage image(std::max(input.width, 0), std::max(input.height, 0));
  if (input.pixels.empty()) return image;
  size_t next = 0;
  for (int c = 0; c < 3; ++c)
    for (uint8_t& value : image.channel(c)) value = input.pixels[next++ % input.pixels.size()];
  return image;
}
