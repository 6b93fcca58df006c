// Per-frame lookup tables: every stored value is a table entry computed with
// the same arithmetic as the formula, so the tables change speed, not output.
#pragma once

#include <cstdint>

#include "line_settings.h"

namespace stripewash {

struct FrameTables {
  // Blend sums dark(P) + a + b that fit here are looked up; wider ranges
  // (factors beyond about +-14) are computed per value.
  static constexpr int32_t kBlendSpan = 4096;

  uint8_t plain[256];       // boost(v)
  uint8_t band[256];        // boost(dark(v))
  int32_t dark[256];        // dark(v)
  uint32_t blendIndex[256];          // dark(v) - blendBase, when blendByTable
  uint32_t blendIndexSameLine[256];  // dark(v) + v - blendBase: p and a are one value
  int64_t blendBase;                 // smallest blend sum
  bool blendByTable;
  double boostFactor;
  uint8_t blend[kBlendSpan];  // boost(sum / 3) at sum - blendBase

  explicit FrameTables(const LineSettings& settings) noexcept;

  // boost((dark(p) + a + b) / 3), the value of a blended pixel, computed:
  // for the factors whose blend sums do not fit the table.
  uint8_t computedBlend(uint8_t p, uint8_t a, uint8_t b) const noexcept;
};

}  // namespace stripewash
