/*
 * Finds the first IDAT chunk by hopping from chunk to chunk, then runs libspng over a stream
 * spliced from memory and file. findImageData fills in the two offsets before the image data; the
 * caller must also have set colourType and afterStart before readSurroundingChunks. That lays out
 * four pieces, which readSource serves one after another as libspng pulls bytes, so libspng meets
 * a single continuous PNG. The made-up pixel is decoded and dropped, and only the chunks are
 * passed on to readKeptChunks.
 */
#include "png_surrounding_chunks.h"

#include <spng.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "png_kept_chunks.h"

namespace {

// 33: an 8-byte signature, 8 bytes of length and type, a 13-byte body and a 4-byte CRC.
constexpr uint64_t kHeaderEnd = 8 + 8 + 13 + 4;  // the signature and the header chunk
// A size no read reaches, so the last piece ends where fread runs short.
constexpr uint64_t kToTheEnd = UINT64_MAX;

uint32_t bigEndian(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// The CRC covers the type and the body but not the length, hence typeAt is taken after the length
// is appended.
void appendChunk(std::string& to, const char* type, const std::string& body) {
  uint8_t length[4];
  putBigEndian32(length, static_cast<uint32_t>(body.size()));
  to.append(reinterpret_cast<const char*>(length), 4);
  const size_t typeAt = to.size();
  to.append(type, 4);
  to += body;
  uint8_t crc[4];
  putBigEndian32(crc, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(to.data() + typeAt),
                                                  static_cast<uInt>(4 + body.size()))));
  to.append(reinterpret_cast<const char*>(crc), 4);
}

// The signature and a header of one pixel; one pixel's image data.
std::string onePixelHeader(uint8_t colourType) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header(13, '\0');
  header[3] = 1, header[7] = 1;  // 1 x 1
  header[8] = 8;
  header[9] = static_cast<char>(colourType);
  appendChunk(png, "IHDR", header);
  return png;
}

std::string onePixelData(uint8_t colourType) {
  const uint8_t row[5] = {};  // the filter byte and four samples at most
  // size goes in as the room available and comes back as the bytes used, so the string is cut to
  // it afterwards.
  uLongf size = compressBound(sizeof row);
  std::string compressed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, row, colourType == 6 ? 5 : 4, 9);
  compressed.resize(size);
  std::string chunk;
  appendChunk(chunk, "IDAT", compressed);
  return chunk;
}

// What libspng reads: pieces of memory and of the file in turn.
struct Piece {
  bool held = false;
  std::string bytes;            // when held
  uint64_t from = 0, size = 0;  // in the file otherwise
};

struct Source {
  std::FILE* file;
  Piece pieces[4];
  size_t at = 0;            // the piece being read
  uint64_t offset = 0;      // into it
  bool positioned = false;  // the file is at that offset
};

// Fills the whole length asked for or returns an error, crossing from piece to piece within one
// call where needed.
int readSource(spng_ctx*, void* user, void* to, size_t length) {
  Source& source = *static_cast<Source*>(user);
  auto* out = static_cast<uint8_t*>(to);
  while (length > 0) {
    if (source.at == 4) return SPNG_IO_EOF;
    const Piece& piece = source.pieces[source.at];
    const bool held = piece.held;
    const uint64_t size = held ? piece.bytes.size() : piece.size;
    // Also passes over an empty piece, as when IDAT directly follows the header and beforeStart
    // equals beforeEnd.
    if (source.offset == size) {
      ++source.at, source.offset = 0, source.positioned = false;
      continue;
    }
    const size_t part = static_cast<size_t>(std::min<uint64_t>(length, size - source.offset));
    if (held) {
      std::memcpy(out, piece.bytes.data() + source.offset, part);
    } else {
      // One seek per file piece is enough, since later reads carry on where the last stopped;
      // nothing else may move the file meanwhile.
      if (!source.positioned && fseeko(source.file, static_cast<off_t>(piece.from + source.offset), SEEK_SET) != 0)
        return SPNG_IO_ERROR;
      source.positioned = true;
      if (std::fread(out, 1, part, source.file) != part) return std::ferror(source.file) ? SPNG_IO_ERROR : SPNG_IO_EOF;
    }
    out += part, length -= part, source.offset += part;
  }
  return 0;
}

struct ContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

}  // namespace

bool findImageData(std::FILE* file, SurroundingChunks& where) {
  where.beforeStart = kHeaderEnd;
  uint64_t at = kHeaderEnd;
  for (;;) {
    uint8_t header[8];
    if (fseeko(file, static_cast<off_t>(at), SEEK_SET) != 0 || std::fread(header, 1, 8, file) != 8) return false;
    if (std::memcmp(header + 4, "IDAT", 4) == 0) {
      where.beforeEnd = at;
      // Back to the chunk's start, as reading its header moved the file 8 bytes on.
      return fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0;
    }
    // Length, type and CRC take 12 bytes beside the body: a 4-byte body at 33 puts the next chunk
    // at 49. Each step moves forward, so a file without IDAT ends in a short read.
    at += 12 + uint64_t{bigEndian(header)};
  }
}

int readSurroundingChunks(std::FILE* file, const SurroundingChunks& where, size_t chunkLimit, size_t cacheLimit,
                          std::vector<PngChunk>& kept) {
  // Declared before the context, so it outlives the decoder that holds a pointer to it.
  Source source{};
  source.file = file;
  source.pieces[0] = {true, onePixelHeader(where.colourType)};
  source.pieces[1] = {false, {}, where.beforeStart, where.beforeEnd - where.beforeStart};
  source.pieces[2] = {true, onePixelData(where.colourType)};
  source.pieces[3] = {false, {}, where.afterStart, kToTheEnd};
  std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(0));
  if (!context) return SPNG_EMEM;
  if (const int code = spng_set_png_stream(context.get(), readSource, &source); code != 0) return code;
  spng_set_chunk_limits(context.get(), chunkLimit, cacheLimit);
  uint8_t pixel[4];
  const int format = where.colourType == 6 ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
  if (const int code = spng_decode_image(context.get(), pixel, sizeof pixel, format, 0); code != 0) return code;
  // Reads on past the image data, through the file's own trailing chunks, which must happen before
  // the kept ones are collected.
  if (const int code = spng_decode_chunks(context.get()); code != 0) return code;
  return readKeptChunks(context.get(), kept);
}
