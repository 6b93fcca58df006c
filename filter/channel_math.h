// The arithmetic every stored channel value goes through.
#pragma once

#include <cstdint>

namespace stripewash {

// value * factor in double precision, truncated toward zero and limited to
// the signed 32-bit range; NaN gives 0. Keeps huge or infinite factors
// defined instead of overflowing the conversion.
inline int32_t truncatedProduct(int32_t value, double factor) noexcept {
  const double product = static_cast<double>(value) * factor;
  if (!(product == product)) return 0;
  if (product >= 2147483648.0) return INT32_MAX;
  if (product <= -2147483649.0) return INT32_MIN;
  return static_cast<int32_t>(product);
}

// Raises value by factor and clamps it to a channel value.
inline int32_t boostChannel(int32_t value, double factor) noexcept {
  const int64_t sum = int64_t{value} + truncatedProduct(value, factor);
  if (sum < 0) return 0;
  if (sum > 255) return 255;
  return static_cast<int32_t>(sum);
}

}  // namespace stripewash
