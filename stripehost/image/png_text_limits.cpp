#include "png_text_limits.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kMiB = size_t{1} << 20;
constexpr size_t kBlockBytes = size_t{64} << 10;

uint32_t bigEndian(const unsigned char* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// Reads a chunk's data a block at a time, never more than the chunk holds.
class ChunkData {
 public:
  ChunkData(std::FILE* file, uint32_t length) : file_(file), left_(length) {}

  // The next block; empty at the chunk's end or the file's.
  size_t next(unsigned char* to, size_t most) {
    const size_t wanted = std::min<size_t>(most, left_);
    const size_t got = wanted == 0 ? 0 : std::fread(to, 1, wanted, file_);
    left_ -= static_cast<uint32_t>(got);
    return got;
  }
  uint32_t left() const { return left_; }

 private:
  std::FILE* file_;
  uint32_t left_;
};

// The bytes a zlib stream inflates to, counted up to most + 1: a bomb is
// inflated only as far as the limit it passes.
size_t inflatedSize(const unsigned char* start, size_t startBytes, ChunkData& rest, size_t most) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return 0;
  std::vector<unsigned char> in(kBlockBytes), out(kBlockBytes);
  size_t produced = 0;
  stream.next_in = const_cast<unsigned char*>(start);
  stream.avail_in = static_cast<uInt>(startBytes);
  for (;;) {
    if (stream.avail_in == 0) {
      const size_t got = rest.next(in.data(), in.size());
      if (got == 0) break;
      stream.next_in = in.data();
      stream.avail_in = static_cast<uInt>(got);
    }
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int code = inflate(&stream, Z_NO_FLUSH);
    produced += out.size() - stream.avail_out;
    if (produced > most || code == Z_STREAM_END) break;
    if (code != Z_OK && code != Z_BUF_ERROR) break;  // damaged: the decoder says so
    if (code == Z_BUF_ERROR && stream.avail_in != 0) break;
  }
  inflateEnd(&stream);
  return produced;
}

struct Measured {
  bool isText = false;
  std::string what;  // "the text 'Comment' (zTXt)", "the ICC profile"
  size_t bytes = 0;
};

// The content of a kept text or profile chunk; false for any other chunk.
bool measure(const char (&kind)[5], ChunkData& data, size_t most, Measured& measured) {
  const bool text = std::strcmp(kind, "tEXt") == 0, compressedText = std::strcmp(kind, "zTXt") == 0,
             international = std::strcmp(kind, "iTXt") == 0, profile = std::strcmp(kind, "iCCP") == 0;
  if (!text && !compressedText && !international && !profile) return false;
  // The keyword and the other header fields fit in the first block.
  std::vector<unsigned char> head(kBlockBytes);
  const size_t got = data.next(head.data(), head.size());
  const auto* keywordEnd = static_cast<const unsigned char*>(std::memchr(head.data(), 0, std::min<size_t>(got, 80)));
  measured.isText = !profile;
  measured.bytes = 0;
  const std::string keyword(reinterpret_cast<const char*>(head.data()),
                            keywordEnd != nullptr ? static_cast<size_t>(keywordEnd - head.data()) : 0);
  measured.what = profile ? std::string("the ICC profile") : "the text '" + keyword + "' (" + kind + ")";
  if (keywordEnd == nullptr) return true;  // damaged: the decoder says so
  size_t at = static_cast<size_t>(keywordEnd - head.data()) + 1;
  bool compressed = compressedText || profile;
  if (international) {
    if (at + 2 > got) return true;
    compressed = head[at] != 0;
    at += 2;
    for (int field = 0; field < 2; ++field) {  // language tag, translated keyword
      const auto* end = static_cast<const unsigned char*>(std::memchr(head.data() + at, 0, got - at));
      if (end == nullptr) return true;
      at = static_cast<size_t>(end - head.data()) + 1;
    }
  } else if (compressed) {
    ++at;  // the compression method
  }
  if (at > got) return true;
  measured.bytes = compressed ? inflatedSize(head.data() + at, got - at, data, most) : got - at + data.left();
  return true;
}

std::string mib(size_t bytes) { return std::to_string(bytes / kMiB) + " MiB"; }

}  // namespace

std::string textLimitProblem(std::FILE* file) {
  size_t texts = 0, all = 0;
  unsigned char header[8];
  while (std::fread(header, 1, sizeof header, file) == sizeof header) {
    const uint32_t length = bigEndian(header);
    char kind[5] = {};
    std::memcpy(kind, header + 4, 4);
    if (std::strcmp(kind, "IEND") == 0) break;
    ChunkData data(file, length);
    Measured measured;
    if (measure(kind, data, std::min(kMostTextBytes, kMostAllTextBytes - all), measured)) {
      if (measured.isText && ++texts > kMostTextChunks)
        return "refused: it holds more than " + std::to_string(kMostTextChunks) +
               " text chunks (tEXt, zTXt, iTXt), the limit";
      if (measured.bytes > kMostTextBytes)
        return "refused: " + measured.what + " holds more than the limit of " + mib(kMostTextBytes);
      all += measured.bytes;
      if (all > kMostAllTextBytes)
        return "refused: its ICC profile and texts hold more than the limit of " + mib(kMostAllTextBytes) + " together";
    }
    // Past what is left of the data, and the checksum.
    if (std::fseek(file, static_cast<long>(data.left()) + 4, SEEK_CUR) != 0) break;
  }
  return {};
}
