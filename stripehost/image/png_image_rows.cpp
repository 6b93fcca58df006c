#include "png_image_rows.h"

#include <isa-l/igzip_lib.h>
#include <spng.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "png_image_data_chunks.h"
#include "png_unfilter.h"

namespace {

// Inflated rows are unfiltered this many bytes at a time: enough to keep
// the inflater's calls few, little enough to stay in cache.
constexpr size_t kBatchBytes = size_t{256} << 10;
constexpr size_t kInputBytes = size_t{256} << 10;

// The two bytes before the deflate data, refused as zlib refuses them: not
// deflate, a window above 32 KB, a bad check, or a preset dictionary.
bool acceptableZlibHeader(uint8_t method, uint8_t flags) {
  const bool deflate = (method & 0x0f) == 8 && (method >> 4) <= 7;
  const bool checked = ((unsigned{method} << 8) | flags) % 31 == 0;
  const bool presetDictionary = (flags & 0x20) != 0;
  return deflate && checked && !presetDictionary;
}

}  // namespace

int readImageRows(std::FILE* file, const ImageRowsShape& shape, const ImageRowSink& sink, uint64_t& endOfRun) {
  ImageDataChunks chunks(file);
  const size_t rowBytes = size_t{shape.width} * shape.pixelBytes;
  const size_t stride = 1 + rowBytes;  // the filter byte, then the samples
  const size_t batchRows = std::max<size_t>(1, kBatchBytes / stride);
  // Slot 0 holds the row above the batch, all zeros above the first. The
  // batch is left as it comes, so that a frame's one very wide row takes
  // memory only as it is inflated.
  const std::unique_ptr<uint8_t[]> rows(new uint8_t[(batchRows + 1) * stride]);
  std::memset(rows.get(), 0, stride);
  uint8_t* const batch = rows.get() + stride;
  std::vector<uint8_t> input(kInputBytes);
  std::vector<uint8_t> beyond;  // what the stream holds past the last row

  inflate_state inflater;
  isal_inflate_init(&inflater);
  inflater.crc_flag = ISAL_ZLIB_NO_HDR_VER;
  uint8_t zlibHeader[2];
  unsigned headerBytes = 0;
  size_t filled = 0;  // bytes in the batch
  uint32_t y = 0;
  for (;;) {
    if (inflater.avail_in == 0) {
      size_t got = 0;
      if (const int code = chunks.next(input.data(), input.size(), got); code != 0) return code;
      // The run ended before the stream did: rows or the checksum are missing.
      if (got == 0) return SPNG_EIDAT_TOO_SHORT;
      inflater.next_in = input.data();
      inflater.avail_in = static_cast<uint32_t>(got);
      for (; headerBytes < 2 && inflater.avail_in > 0; --inflater.avail_in)
        zlibHeader[headerBytes++] = *inflater.next_in++;
      if (headerBytes < 2) continue;
      if (headerBytes == 2) {
        if (!acceptableZlibHeader(zlibHeader[0], zlibHeader[1])) return SPNG_EIDAT_STREAM;
        headerBytes = 3;  // checked
      }
      if (inflater.avail_in == 0) continue;
    }
    const bool rowsLeft = y < shape.height;
    if (rowsLeft) {
      inflater.next_out = batch + filled;
      inflater.avail_out = static_cast<uint32_t>(batchRows * stride - filled);
    } else {
      if (beyond.empty()) beyond.resize(kBatchBytes);
      inflater.next_out = beyond.data();
      inflater.avail_out = static_cast<uint32_t>(beyond.size());
    }
    if (isal_inflate(&inflater) < 0) return SPNG_EIDAT_STREAM;
    const bool streamEnded = inflater.block_state == ISAL_BLOCK_FINISH;
    if (rowsLeft) {
      filled = static_cast<size_t>(inflater.next_out - batch);
      const size_t whole = filled / stride;
      uint8_t* row = batch;
      for (size_t i = 0; i < whole && y < shape.height; ++i, row += stride, ++y) {
        if (row[0] > kLastRowFilter) return SPNG_EFILTER;
        unfilterRow(row[0], row + 1, row + 1 - stride, rowBytes, shape.pixelBytes);
        sink(y, row + 1);
      }
      if (whole > 0) {
        std::memcpy(rows.get(), row - stride, stride);
        filled -= whole * stride;
        std::memmove(batch, row, filled);
      }
    }
    if (streamEnded) {
      if (y < shape.height) return SPNG_EIDAT_TOO_SHORT;
      break;
    }
  }
  // Bytes after the stream's end in its last chunks, and empty chunks, are
  // passed over; their checksums still count.
  for (size_t got = 1; got > 0;)
    if (const int code = chunks.next(input.data(), input.size(), got); code != 0) return code;
  endOfRun = chunks.endOfRun();
  return 0;
}
