/*
 * Builds two tables per transfer when constructed: the float each 8-bit value stands for, and the
 * least float at which each next value begins. Converting a sample is then a binary search in the
 * second table, with no pow call.
 */
#include "sample_conversion.h"

#include <algorithm>
#include <cmath>

namespace {

double srgbEncoded(double linear) {
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

double srgbDecoded(double encoded) {
  return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

}  // namespace

FloatSamples::FloatSamples(FloatTransfer transfer) {
  const bool srgb = transfer == FloatTransfer::Srgb;
  for (int k = 0; k < 256; ++k) decoded_[k] = static_cast<float>(srgb ? srgbDecoded(k / 255.0) : k / 255.0);
  for (int k = 0; k < 255; ++k) {
    // Halfway between k and k + 1, as a linear value; then moved to the
    // exact float at which the formula's rounding turns over.
    const double half = (k + 0.5) / 255.0;
    // The cast to float can land on either side of the turning point, hence a walk in each
    // direction.
    float bound = static_cast<float>(srgb ? srgbDecoded(half) : half);
    const auto encodes = [&](float value) {
      const double encoded = srgb ? srgbEncoded(value) : value;
      return static_cast<int>(std::lround(std::clamp(encoded, 0.0, 1.0) * 255));
    };
    while (encodes(bound) > k) bound = std::nextafter(bound, 0.0f);
    while (encodes(bound) <= k) bound = std::nextafter(bound, 2.0f);
    bounds_[k] = bound;
  }
}

uint8_t FloatSamples::to8Bits(float value) const {
  if (!(value > 0)) return 0;  // NaN too
  // A sample equal to bounds_[k] is counted, giving k + 1. From bounds_[254] up, infinity
  // included, the count is 255.
  return static_cast<uint8_t>(std::upper_bound(bounds_.begin(), bounds_.end(), value) - bounds_.begin());
}
