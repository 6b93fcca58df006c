// A frame's rows as PNG image data: every row filtered by its left
// neighbour, the rows compressed as pieces of consecutive rows on several
// threads at once and joined into one zlib stream (each piece but the last
// ends on a byte boundary, the checksum is combined from the pieces').
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <hostkit/planar_image.h>

// The ISA-L deflater at 1 to 3, zlib's at 0 (stored, no compression) and 4
// to 9: the larger the level, the smaller the file and the longer it takes.
inline constexpr int kFastestDeflateLevel = 1;
inline constexpr int kSmallestDeflateLevel = 9;

struct ImageDataOptions {
  int compressionLevel = kFastestDeflateLevel;
  unsigned threads = 1;  // at most this many pieces at once
  // A piece of fewer filtered bytes than this is not worth a thread: each
  // piece starts without the matches of the one before it.
  size_t leastPieceBytes = size_t{1} << 20;
};

// One piece of the stream, its bytes freed with it.
class CompressedPiece {
 public:
  CompressedPiece(uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<uint8_t, Free> bytes_;
  size_t size_;
};

// The zlib stream, to be written as the concatenation of pieces. False with
// a message only when memory runs out.
bool compressImageData(const PlanarImage& image, const ImageDataOptions& options, std::vector<CompressedPiece>& pieces,
                       std::string& error);
