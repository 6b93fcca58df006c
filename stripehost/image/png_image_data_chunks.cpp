/*
 * Hands out the data of consecutive IDAT chunks as one byte stream, summing each CRC as the bytes
 * pass. next calls nextChunk only once the current chunk is used up, so the four bytes read there
 * are its stored CRC. Both rely on the file's position staying put between calls.
 */
#include "png_image_data_chunks.h"

#include <isa-l/crc.h>
#include <spng.h>

#include <algorithm>
#include <cstring>

namespace {

// The format's own bound on a chunk's length.
constexpr uint32_t kMostChunkBytes = 0x7fffffff;

uint32_t bigEndian(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// libspng's code for a read that came short.
int shortRead(std::FILE* file) { return std::ferror(file) ? SPNG_IO_ERROR : SPNG_IO_EOF; }

}  // namespace

int ImageDataChunks::nextChunk(bool& more) {
  if (inChunk_) {
    uint8_t crc[4];
    if (std::fread(crc, 1, 4, file_) != 4) return shortRead(file_);
    if (bigEndian(crc) != crc_) return SPNG_ECHUNK_CRC;
    inChunk_ = false;
  }
  uint8_t header[8];
  if (std::fread(header, 1, 8, file_) != 8) return shortRead(file_);
  const uint32_t length = bigEndian(header);
  if (length > kMostChunkBytes) return SPNG_ECHUNK_STDLEN;
  if (std::memcmp(header + 4, "IDAT", 4) != 0) {
    ended_ = true;
    more = false;
    // The header is already read: one starting at 1000 leaves the position at 1008, and 1000 is
    // kept.
    endOfRun_ = static_cast<uint64_t>(ftello(file_)) - 8;
    return 0;
  }
  inChunk_ = true;
  left_ = length;
  crc_ = crc32_gzip_refl(0, header + 4, 4);
  more = true;
  return 0;
}

int ImageDataChunks::next(uint8_t* to, size_t most, size_t& got) {
  got = 0;
  // An empty chunk goes round again, since returning with got at 0 would read as the run's end.
  while (!ended_) {
    if (inChunk_ && left_ > 0) {
      const size_t wanted = std::min<size_t>(most, left_);
      if (std::fread(to, 1, wanted, file_) != wanted) return shortRead(file_);
      crc_ = crc32_gzip_refl(crc_, to, wanted);
      left_ -= static_cast<uint32_t>(wanted);
      got = wanted;
      return 0;
    }
    bool more = false;
    if (const int code = nextChunk(more); code != 0) return code;
  }
  return 0;
}
