// Where this module's frame may be cut into row bands, each filtered as a
// frame of its own, with every row of a band's middle as the whole frame
// gives it. Its bands start every `period` rows from the top (a band at each
// multiple of the steps not inside the band before), and the picture of a
// row reads, and is overwritten from, rows at most `reach` away: the
// softened rows beside a band take the rows around them, up to a step off.
// So a band taken with `reach` rows more on each side (or to the frame's
// edge), starting on a multiple of the period, keeps its middle rows.
#pragma once

#include <cstdint>

struct RowBandRule {
  int64_t period = 1;
  int64_t reach = 0;
};

inline RowBandRule rowBandRule(int64_t steps, int64_t thickness) {
  if (steps < 1 || thickness < 1) return {};  // plain rows, each from itself alone
  const int64_t period = (thickness + steps - 1) / steps * steps;
  return {period, period + steps + 3};
}
