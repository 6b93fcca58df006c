// The floor under a render of an 8-bit RGB or RGBA PNG frame: the file read
// whole, its image data inflated by ISA-L with none of the reader's checks
// (no chunk CRCs, no chunk rules, no limits), the rows unfiltered and split
// into planes, then written as render writes it, with no filter between.
//   isal_floor IN.png OUT.png
#include <isa-l/igzip_lib.h>
#include <stripehost/image/png_file.h>
#include <stripehost/image/png_unfilter.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

uint32_t bigEndian(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

bool fail(const char* path, const char* problem) {
  std::fprintf(stderr, "isal_floor: %s: %s\n", path, problem);
  return false;
}

bool read(const char* path, PlanarImage& image) {
  std::vector<uint8_t> file;
  if (std::FILE* in = std::fopen(path, "rb")) {
    std::fseek(in, 0, SEEK_END);
    file.resize(static_cast<size_t>(std::max(0L, std::ftell(in))));
    std::rewind(in);
    file.resize(std::fread(file.data(), 1, file.size(), in));
    std::fclose(in);
  }
  if (file.size() < 33) return fail(path, "not a PNG");
  const uint32_t width = bigEndian(&file[16]), height = bigEndian(&file[20]);
  const uint8_t colourType = file[25];
  if (file[24] != 8 || (colourType != 2 && colourType != 6) || file[28] != 0)
    return fail(path, "not non-interlaced 8-bit RGB or RGBA");
  const unsigned channels = colourType == 6 ? 4 : 3;
  const size_t rowBytes = size_t{width} * channels, stride = rowBytes + 1;
  image.width = static_cast<int32_t>(width);
  image.height = static_cast<int32_t>(height);
  std::vector<uint8_t>* const planes[4] = {&image.red, &image.green, &image.blue, &image.alpha};
  for (unsigned c = 0; c < channels; ++c) planes[c]->resize(size_t{width} * height);

  // Rows inflated a cache's worth at a time, each unfiltered against the
  // one above it (slot 0, zeros above the first) and split into planes.
  const size_t batchRows = std::max<size_t>(1, (size_t{256} << 10) / stride);
  std::vector<uint8_t> rows((batchRows + 1) * stride);
  uint8_t* const batch = rows.data() + stride;
  inflate_state inflater;
  isal_inflate_init(&inflater);
  inflater.crc_flag = ISAL_ZLIB;
  size_t y = 0, filled = 0;
  for (size_t at = 8; at + 12 <= file.size() && y < height;) {
    const uint32_t length = bigEndian(&file[at]);
    if (at + 12 + length > file.size()) break;
    if (std::equal(&file[at + 4], &file[at + 8], "IDAT")) {
      inflater.next_in = const_cast<uint8_t*>(&file[at + 8]);
      inflater.avail_in = length;
      while (inflater.avail_in > 0 && y < height) {
        inflater.next_out = batch + filled;
        inflater.avail_out = static_cast<uint32_t>(batchRows * stride - filled);
        if (isal_inflate(&inflater) < 0) return fail(path, "damaged image data");
        filled = static_cast<size_t>(inflater.next_out - batch);
        uint8_t* row = batch;
        for (; filled >= stride && y < height; row += stride, filled -= stride, ++y) {
          if (row[0] > kLastRowFilter) return fail(path, "bad row filter");
          unfilterRow(row[0], row + 1, row + 1 - stride, rowBytes, channels);
          const uint8_t* from = row + 1;
          uint8_t* to[4] = {};
          for (unsigned c = 0; c < channels; ++c) to[c] = planes[c]->data() + y * width;
          for (size_t x = 0; x < width; ++x, from += channels)
            for (unsigned c = 0; c < channels; ++c) to[c][x] = from[c];
        }
        if (row != batch) {
          std::memcpy(rows.data(), row - stride, stride);
          std::memmove(batch, row, filled);
        }
        if (inflater.block_state == ISAL_BLOCK_FINISH) break;
      }
    }
    at += 12 + length;
  }
  if (y < height) return fail(path, "image data cut short");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: isal_floor IN.png OUT.png\n");
    return 2;
  }
  PlanarImage image;
  if (!read(argv[1], image)) return 1;
  std::string error;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  if (!writePng(argv[2], image, {}, {1, threads}, error)) {
    std::fprintf(stderr, "isal_floor: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  return 0;
}
