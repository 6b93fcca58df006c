/*
 * Computes the expected frame in one pass down the rows, independently of the module's process
 * operation. Rows outside a band are only boosted; a band starts at a multiple of stepSize and is
 * darkened, then boosted. On reaching a band, the pass may also rewrite the row above it and the
 * first row below the previous band, blending in the last plain row fetched.
 */
#include "reference_renderer.h"

#include <cmath>
#include <cstdint>

namespace {

// NaN, as from 0 times infinity, must be caught first: fmin and fmax ignore a NaN operand and
// would yield a limit.
int64_t truncatedProduct(int64_t value, double factor) {
  const double product = static_cast<double>(value) * factor;
  if (std::isnan(product)) return 0;
  return static_cast<int64_t>(std::fmax(std::fmin(std::trunc(product), 2147483647.0), -2147483648.0));
}

// Adds the product to the value: 100 with factor 0.25 gives 125. The 64-bit sum cannot overflow,
// as the product is limited to 32 bits.
uint8_t boost(int64_t value, double factor) {
  const int64_t sum = value + truncatedProduct(value, factor);
  return static_cast<uint8_t>(sum < 0 ? 0 : sum > 255 ? 255 : sum);
}

struct Lines {
  const uint8_t* channel[3];
};

Lines fetch(const PixelAccess& access, int64_t y) {
  Lines lines{};
  for (int c = 0; c < 3; ++c) lines.channel[c] = access.fetchLine(ChannelRed + c, static_cast<int32_t>(y));
  return lines;
}

template <class Value>
void storeRow(const PixelAccess& access, int64_t y, Value value) {
  for (int32_t x = 0; x < access.width; ++x) {
    uint8_t rgb[3];
    for (int c = 0; c < 3; ++c) rgb[c] = value(c, x);
    access.storePixel(x, static_cast<int32_t>(y), rgb);
  }
}

const Settings* referenceSettings = nullptr;

void processThroughTable(FilterInstance, const PixelAccess* access) noexcept { referenceProcess(*referenceSettings, *access); }

}  // namespace

void referenceProcess(const Settings& s, const PixelAccess& access) {
  const double dark = s.darkFactor;
  const double up = s.boostFactor;
  const int64_t height = access.height;
  const bool bands = s.stepSize >= 1 && s.thickness >= 1;
  const bool above = bands && (s.softenMode == 1 || s.softenMode == 3);
  const bool below = bands && (s.softenMode == 2 || s.softenMode == 3);
  Lines plain{};
  bool havePlain = false;
  auto blend = [&](const Lines& a, const Lines& b) {
    // With plain 90, dark 0.5 and neighbours 60 and 30, the mean is (45 + 60 + 30) / 3 = 45,
    // before the boost.
    return [&, a, b](int c, int32_t x) {
      const int64_t sum = truncatedProduct(plain.channel[c][x], dark) + a.channel[c][x] + b.channel[c][x];
      return boost(sum / 3, up);
    };
  };
  int64_t y = 0;
  while (y < height) {
    if (!bands || y % s.stepSize != 0) {
      plain = fetch(access, y);
      havePlain = true;
      storeRow(access, y, [&](int c, int32_t x) { return boost(plain.channel[c][x], up); });
      ++y;
      continue;
    }
    if (above && havePlain && y >= 3) {
      const Lines twoUp = fetch(access, y - 2);
      const Lines oneUp = fetch(access, y - 1);
      storeRow(access, y - 1, blend(oneUp, twoUp));
    }
    // First row below the previous band: step 8, thickness 3 and y = 16 give 16 - 8 + 3 = 11,
    // after rows 8 to 10. It is softened only once a later band is reached.
    const int64_t r = y - s.stepSize + s.thickness;
    if (below && havePlain && r >= 0 && r + 2 <= height - 1) {
      const Lines first = fetch(access, r + 1);
      const Lines second = fetch(access, r + 2);
      storeRow(access, r, blend(second, first));
    }
    // Advances y itself, so a band thicker than stepSize runs past the next multiple without
    // restarting.
    for (int64_t done = 0; done < s.thickness && y < height; ++done, ++y) {
      const Lines row = fetch(access, y);
      storeRow(access, y, [&](int c, int32_t x) { return boost(truncatedProduct(row.channel[c][x], dark), up); });
    }
  }
}

ProcessOperation referenceProcessFor(const Settings& settings) {
  // A plain function pointer cannot carry settings, so they are held here. A later call replaces
  // them for pointers returned earlier too.
  static Settings held;
  held = settings;
  referenceSettings = &held;
  return processThroughTable;
}
