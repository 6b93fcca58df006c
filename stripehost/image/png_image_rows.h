// The rows of a non-interlaced 8-bit RGB or RGBA PNG, inflated by ISA-L
// straight from the file's image data chunks on a thread of its own while
// the calling thread unfilters the rows inflated before, each handed on in
// order as soon as it is whole. The zlib stream is checked to its end, its
// Adler-32 too, whatever follows the last row.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

struct ImageRowsShape {
  uint32_t width = 0;
  uint32_t height = 0;
  unsigned pixelBytes = 3;  // 3 for RGB, 4 for RGBA
};

// row y's width * pixelBytes samples, valid during the call, on the calling thread.
using ImageRowSink = std::function<void(uint32_t y, const uint8_t* samples)>;

// file is positioned at the first IDAT chunk; on success endOfRun is where
// the chunk after the image data starts. 0, or libspng's code for what is
// wrong, as libspng would name it; std::bad_alloc when memory runs out.
int readImageRows(std::FILE* file, const ImageRowsShape& shape, const ImageRowSink& sink, uint64_t& endOfRun);
