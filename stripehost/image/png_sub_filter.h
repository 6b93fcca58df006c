// A frame's row, kept as planes, as a PNG row filtered by SUB: the filter's
// byte, then each byte less the same channel of the pixel to its left. The
// rows of a frame filtered into bands change from row to row at every band,
// so the left neighbour predicts better than the row above and costs no
// choice. Sixteen pixels at a time where the processor can shuffle bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "png_row_filters.h"

// width pixels of red, green and blue, and of alpha unless it is null, into
// the 1 + (3 or 4) * width bytes at to.
void subFilterRow(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const uint8_t* alpha, size_t width,
                  uint8_t* to) noexcept;
