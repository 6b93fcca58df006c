// A frame file of any format stripehost reads: PNG through our own codec,
// every other format through OpenImageIO. The reader is chosen by what the
// file holds, not by its name.
#pragma once

#include <hostkit/row_gate.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image_formats.h"
#include "png_file.h"
#include "sample_conversion.h"

enum class SampleKind { Bits8, Bits16, Float };

// What the input file was, which its output keeps where its format can
// hold it.
struct FrameOrigin {
  std::string format = kPngFormat;  // image_formats.h's names
  SampleKind samples = SampleKind::Bits8;
  // Formats other than PNG: the file's header, with its metadata, as the
  // formats library keeps it (formats_library.h).
  std::shared_ptr<const void> header;
  // Channels beyond RGB and alpha (an EXR's Z, say), untouched: their
  // samples as floats, extraChannels.size() per pixel, interleaved.
  std::vector<std::string> extraChannels;
  std::vector<float> extras;
};

struct DecodedFrame : DecodedPng {
  FrameOrigin origin;
};

struct FrameReadOptions {
  uint64_t maxPixels = kDefaultMaxPixels;
  FloatTransfer transfer = FloatTransfer::Srgb;
  // Threads the library may use on this one file: the cores the batch's
  // other frames leave.
  unsigned threads = 1;
  // What sets maxPixels, said in the refusal: render's option, or preview's own.
  const char* limitNamed = "--max-pixels";
};

class OtherFormatInput;

// PngReader's two steps for a file of any format: open reads the header
// only, so that a caller can weigh the frame before its pixels take memory.
class FrameReader {
 public:
  FrameReader();
  ~FrameReader();
  FrameReader(const FrameReader&) = delete;
  FrameReader& operator=(const FrameReader&) = delete;

  // Standard input ("-") is read as PNG.
  bool open(const std::string& path, const FrameReadOptions& options, std::string& error);
  int32_t width() const;
  int32_t height() const;
  bool hasAlpha() const;
  // What reading the frame holds beyond its 8-bit planes: the extra
  // channels, the rows read at once.
  uint64_t heldBytes() const;
  // What the library's reader holds of the file meanwhile: the whole image,
  // for a format it reads whole. Nothing for the writer's like it.
  uint64_t libraryHeldBytes() const;
  // Something the output will not have, said once per kind: "has 3
  // subimages; only the first is rendered". Empty otherwise.
  std::string note() const;

  bool begin(DecodedFrame& decoded, std::string& error);
  bool decodeRows(DecodedFrame& decoded, std::string& error, RowGate* arriving);
  bool decode(DecodedFrame& decoded, std::string& error) {
    return begin(decoded, error) && decodeRows(decoded, error, nullptr);
  }

 private:
  PngReader png_;
  std::unique_ptr<OtherFormatInput> other_;
};

// Both steps at once, for a caller that needs the whole frame.
bool readFrame(const std::string& path, const FrameReadOptions& options, DecodedFrame& decoded, std::string& error);
