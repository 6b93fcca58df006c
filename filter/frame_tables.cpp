/*
 * Fills the lookup tables for one set of line settings: dark values first, then the plain and band
 * entries built on them, then the blend table if its sums fit. Otherwise blendByTable stays false
 * and computedBlend does the same arithmetic per pixel.
 */
#include "frame_tables.h"

#include <algorithm>

#include "channel_math.h"

namespace stripewash {

namespace {

uint8_t boostedThird(int64_t sum, double boostFactor) noexcept {
  // |sum| / 3 stays inside the 32-bit range for any dark value plus 510.
  return static_cast<uint8_t>(boostChannel(static_cast<int32_t>(sum / 3), boostFactor));
}

}  // namespace

FrameTables::FrameTables(const LineSettings& settings) noexcept
    : blendBase(0), blendByTable(false), boostFactor(settings.boostFactor) {
  for (int32_t v = 0; v < 256; ++v) {
    dark[v] = truncatedProduct(v, settings.darkFactor);
    plain[v] = static_cast<uint8_t>(boostChannel(v, settings.boostFactor));
    band[v] = static_cast<uint8_t>(boostChannel(dark[v], settings.boostFactor));
  }
  const int64_t lowest = *std::min_element(dark, dark + 256);
  const int64_t highest = *std::max_element(dark, dark + 256);
  // a + b adds 0 to 510 to a dark value. Factor 0.75 gives dark values 0 to 191, so 191 + 511 =
  // 702 entries.
  const int64_t span = highest - lowest + 2 * 255 + 1;
  // Leaves blend and both index tables unset, so they may be read only when blendByTable is true.
  if (span > kBlendSpan) return;
  blendByTable = true;
  blendBase = lowest;
  for (int32_t v = 0; v < 256; ++v) {
    blendIndex[v] = static_cast<uint32_t>(dark[v] - lowest);
    blendIndexSameLine[v] = blendIndex[v] + static_cast<uint32_t>(v);
  }
  for (int64_t i = 0; i < span; ++i) blend[i] = boostedThird(lowest + i, boostFactor);
}

uint8_t FrameTables::computedBlend(uint8_t p, uint8_t a, uint8_t b) const noexcept {
  return boostedThird(int64_t{dark[p]} + a + b, boostFactor);
}

}  // namespace stripewash
