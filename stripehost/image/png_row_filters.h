// The byte before each PNG row that says how the row's bytes are predicted.
#pragma once

#include <cstdint>

enum PngRowFilter : uint8_t {
  kPngFilterNone = 0,
  kPngFilterSub = 1,      // from the same channel of the pixel to the left
  kPngFilterUp = 2,       // from the row above
  kPngFilterAverage = 3,  // from the mean of those two
  kPngFilterPaeth = 4,    // from whichever of left, above, upper left is nearest left + above - upper left
};
inline constexpr uint8_t kLastRowFilter = kPngFilterPaeth;
