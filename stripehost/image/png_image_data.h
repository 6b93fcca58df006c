// A frame's rows as PNG image data: every row filtered by its left
// neighbour, the rows compressed as pieces of consecutive rows on several
// threads at once and joined into one zlib stream (each piece but the last
// ends on a byte boundary, the checksum is combined from the pieces').
// A piece may start while later rows are still being filtered; the memory
// of the pieces is kept by the encoder for its next frame.
#pragma once

#include <hostkit/planar_image.h>
#include <hostkit/row_gate.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// The planes the data is made from, wherever they live; they stay in place
// until the data is made.
struct ImagePlanes {
  int32_t width = 0;
  int32_t height = 0;
  const uint8_t* red = nullptr;
  const uint8_t* green = nullptr;
  const uint8_t* blue = nullptr;
  const uint8_t* alpha = nullptr;  // none when null
};

ImagePlanes planesOf(const PlanarImage& image);

// Bytes of the stream, to be written in order.
struct ImageDataPart {
  const uint8_t* data;
  size_t size;
};

class ImageDataEncoder {
 public:
  ImageDataEncoder();
  ~ImageDataEncoder();  // waits for the pieces under way
  ImageDataEncoder(const ImageDataEncoder&) = delete;
  ImageDataEncoder& operator=(const ImageDataEncoder&) = delete;

  // Splits image into pieces, none started yet. With a gate, the alpha
  // plane's rows may still be arriving: a piece waits for its own.
  void begin(const ImagePlanes& image, const ImageDataOptions& options, RowGate* alphaArriving = nullptr);
  const ImagePlanes& image() const { return image_; }

  // Rows [0, rows) hold their last values: every piece within them starts,
  // each on a thread of its own. Called by the thread that stores the rows.
  void rowsFinal(int32_t rows) noexcept;
  // Row y was written again: its piece, if under way, is made again.
  void rowChanged(int32_t y) noexcept;

  // Makes the pieces not yet started and hands each piece's bytes to take,
  // in order, as soon as it is done, so that writing the first overlaps
  // making the last. The bytes stay valid until the next begin. False with
  // a message only when memory runs out; take may have had some pieces.
  bool finish(const std::function<void(const ImageDataPart&)>& take, std::string& error);
  // Waits for the pieces under way, for a frame given up.
  void abandon() noexcept;

  // Frees the memory kept for the next frame. Not while a frame is under way.
  void release() noexcept;

  struct Piece;

 private:
  // beside: while the frame's rows are still being filtered.
  void start(size_t index, bool beside) noexcept;
  void joinAll() noexcept;
  size_t underWay() const noexcept;  // pieces started and not yet made

  ImagePlanes image_;
  int level_ = kFastestDeflateLevel;
  RowGate* alphaArriving_ = nullptr;
  size_t count_ = 0;                            // pieces of this frame
  size_t threads_ = 1;                          // of them at most this many under way
  size_t started_ = 0;                          // pieces [0, started_) are under way or done
  std::vector<std::unique_ptr<Piece>> pieces_;  // at least count_, kept
};
