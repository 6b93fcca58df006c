// The five settings of one filter instance.
#pragma once

#include <cstdint>

namespace stripewash {

enum SoftenMode : int32_t { SoftenNone = 0, SoftenAbove = 1, SoftenBelow = 2, SoftenBoth = 3 };

struct LineSettings {
  int32_t stepSize = 4;           // a band starts at every multiple of this row
  int32_t softenMode = SoftenBoth;
  int32_t thickness = 1;          // rows per band
  double darkFactor = 0.75;       // band rows are scaled by this
  double boostFactor = 0.0;       // every stored value v becomes v + trunc(v * boostFactor)
};

// Operations of the filter table's first three slots.
LineSettings* createSettings() noexcept;
void destroySettings(LineSettings* settings) noexcept;
int32_t copySettings(const LineSettings* from, LineSettings* to) noexcept;

}  // namespace stripewash
