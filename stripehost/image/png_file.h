// PNG files in and out as the filter sees frames: 8-bit RGB, with the
// alpha plane kept apart when the file has one.
#pragma once

#include <hostkit/planar_image.h>
#include <hostkit/row_gate.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "png_chunk_writer.h"
#include "png_image_data.h"

// 2^28 pixels: a 16384 x 16384 frame, far above any render, well below
// what exhausts memory.
inline constexpr uint64_t kDefaultMaxPixels = uint64_t{1} << 28;

struct DecodedPng {
  PlanarImage image;
  // What the file held when that was not 8-bit RGB or RGBA, e.g.
  // "16-bit RGB" or "palette"; empty otherwise.
  std::string convertedFrom;
  // Its ancillary chunks that an output keeps (png_kept_chunks.h).
  std::vector<PngChunk> kept;
};

// One file read in two steps, so that a caller can weigh the frame's size
// before its pixels take memory. Errors do not repeat the path.
class PngReader {
 public:
  PngReader();
  ~PngReader();
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  // Reads the header and the chunks before the image data. Images above
  // maxPixels, and files too short to hold the pixels they claim, are
  // refused here.
  // limitNamed says in the refusal what sets the limit: render's option, or
  // another command's own bound.
  bool open(const std::string& path, uint64_t maxPixels, std::string& error, const char* limitNamed = "--max-pixels");
  int32_t width() const;
  int32_t height() const;
  bool hasAlpha() const;

  // Decodes the rows straight into the planes, growing them as rows arrive,
  // then reads the rest of the file. Once only.
  bool decode(DecodedPng& decoded, std::string& error);

  // decode in two steps, for a caller that filters the rows as they arrive:
  // begin sizes decoded's image, with no rows yet; decodeRows (on another
  // thread, say) fills them, publishes each to the gate, and opens the gate
  // at the end whatever happens. On failure every row is there, unfilled.
  bool begin(DecodedPng& decoded, std::string& error);
  bool decodeRows(DecodedPng& decoded, std::string& error, RowGate* arriving);

 private:
  bool fillRows(PlanarImage& image, std::string& error, RowGate* arriving);
  bool fillOwnRows(PlanarImage& image, std::string& error, RowGate* arriving);

  struct State;
  std::unique_ptr<State> state_;
};

bool readPng(const std::string& path, uint64_t maxPixels, DecodedPng& decoded, std::string& error,
             const char* limitNamed = "--max-pixels");

struct PngWriteOptions {
  int compressionLevel = 1;  // 0 (stored) to 9 (smallest), png_image_data.h
  unsigned threads = 1;      // for compressing one frame in pieces
};

// Writes image as an 8-bit RGB or RGBA PNG at path, with the kept chunks,
// under a temporary name renamed into place once complete.
bool writePng(const std::string& path, const PlanarImage& image, const std::vector<PngChunk>& kept,
              const PngWriteOptions& options, std::string& error);
// Writes the image data encoder has begun, and may be making already, as a
// PNG at path, as writePng does. The encoder's pieces are done when it returns.
bool writeEncodedPng(const std::string& path, ImageDataEncoder& encoder, const std::vector<PngChunk>& kept,
                     std::string& error);
inline bool writePng(const std::string& path, const PlanarImage& image, int compressionLevel, std::string& error) {
  return writePng(path, image, {}, {compressionLevel, 1}, error);
}
