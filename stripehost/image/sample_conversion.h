// The filter sees 8-bit samples; these rules carry samples of other depths
// to 8 bits on the way in and back on the way out.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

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
  // The 8 bits of the least float in each 1/256 of an octave from 2^-20
  // (below it every sample gives 0) to 1: no such slice spans two steps of
  // either transfer, so a sample's 8 bits are its slice's or one more.
  static constexpr uint32_t kLeastBits = uint32_t{127 - 20} << 23;
  std::array<uint8_t, 20 * 256> slices_{};
};

namespace sample_conversion_detail {

inline double srgbEncoded(double linear) {
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

inline double srgbDecoded(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

}  // namespace sample_conversion_detail

inline FloatSamples::FloatSamples(FloatTransfer transfer) {
  using namespace sample_conversion_detail;
  const bool srgb = transfer == FloatTransfer::Srgb;
  for (int k = 0; k < 256; ++k) decoded_[k] = static_cast<float>(srgb ? srgbDecoded(k / 255.0) : k / 255.0);
  for (int k = 0; k < 255; ++k) {
    // Halfway between k and k + 1, as a linear value; then moved to the
    // exact float at which the formula's rounding turns over.
    const double half = (k + 0.5) / 255.0;
    float bound = static_cast<float>(srgb ? srgbDecoded(half) : half);
    const auto encodes = [&](float value) {
      const double encoded = srgb ? srgbEncoded(value) : value;
      return static_cast<int>(std::lround(std::clamp(encoded, 0.0, 1.0) * 255));
    };
    while (encodes(bound) > k) bound = std::nextafter(bound, 0.0f);
    while (encodes(bound) <= k) bound = std::nextafter(bound, 2.0f);
    bounds_[k] = bound;
  }
  for (size_t i = 0; i < slices_.size(); ++i) {
    const uint32_t bits = kLeastBits + (static_cast<uint32_t>(i) << 15);
    float least;
    std::memcpy(&least, &bits, sizeof least);
    slices_[i] = static_cast<uint8_t>(std::upper_bound(bounds_.begin(), bounds_.end(), least) - bounds_.begin());
  }
}

inline uint8_t FloatSamples::to8Bits(float value) const {
  if (!(value > 0)) return 0;  // NaN too
  if (value >= 1) return 255;
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  if (bits < kLeastBits) return 0;
  const uint8_t slice = slices_[(bits - kLeastBits) >> 15];
  return static_cast<uint8_t>(slice + (slice < 255 && value >= bounds_[slice]));
}
