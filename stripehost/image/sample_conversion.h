// The filter sees 8-bit samples; these rules carry samples of other depths
// to 8 bits on the way in and back on the way out.
#pragma once

#include <array>
#include <cstdint>

// ImageMagick's rounding of a 16-bit sample to 8 bits, and its way back:
// v x 257 puts v in both bytes, so 8 -> 16 -> 8 gives v again.
inline uint8_t to8Bits(uint16_t value) { return static_cast<uint8_t>((uint32_t{value} * 255 + 32767) / 65535); }
inline uint16_t to16Bits(uint8_t value) { return static_cast<uint16_t>(value * 257); }

// How a float sample (EXR, float TIFF, HDR) becomes 8 bits: scene-linear
// values through the sRGB transfer, as a renderer hands its filters a
// display frame, or taken as they are.
enum class FloatTransfer { Srgb, Linear };

class FloatSamples {
 public:
  explicit FloatSamples(FloatTransfer transfer);

  // Clamped to 0..1 (NaN and negative values to 0), encoded, times 255,
  // rounded to nearest.
  uint8_t to8Bits(float value) const;
  // The value whose encoding is value: what a float output gets back.
  float fromBits(uint8_t value) const { return decoded_[value]; }

 private:
  // The least float that encodes to k + 1, for k = 0..254: a sample's 8
  // bits are the count of bounds at or below it.
  std::array<float, 255> bounds_{};
  std::array<float, 256> decoded_{};
};
