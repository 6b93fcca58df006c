// PNG's five row filters undone in place on a whole row of 8-bit RGB or
// RGBA, each row predicted from the one above, which is already undone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "png_row_filters.h"

// row and above hold bytes samples, pixelBytes (3 or 4) to a pixel; above
// is all zeros for the first row. filter is at most kLastRowFilter.
void unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* above, size_t bytes, unsigned pixelBytes);
