#include "png_file.h"

#include <spng.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <hostkit/colour_split.h>

#include "atomic_file.h"
#include "input_file.h"
#include "png_image_data.h"
#include "png_image_rows.h"
#include "png_kept_chunks.h"
#include "png_surrounding_chunks.h"
#include "png_text_limits.h"
#include "sample_conversion.h"

namespace {

struct SpngContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngContextFree>;

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string colourKind(const spng_ihdr& header, bool transparentColour) {
  const std::string depth = std::to_string(header.bit_depth) + "-bit ";
  const char* const withTransparency = transparentColour ? " with a transparent colour" : "";
  switch (header.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE: return depth + "grey" + withTransparency;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return depth + "grey with alpha";
    case SPNG_COLOR_TYPE_INDEXED: return depth + "palette" + (transparentColour ? " with transparency" : "");
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return depth + "RGBA";
    default: return depth + "RGB" + withTransparency;
  }
}

// The decoder's own limits, set above the texts' so that those are never
// what refuses a file within them: inflating doubles its buffer, so one
// chunk may take up to twice its content while the others are held.
constexpr size_t kDecoderChunkBytes = 2 * kMostTextBytes + (size_t{1} << 20);
constexpr size_t kDecoderCacheBytes = 2 * kMostAllTextBytes + (size_t{1} << 20);

std::string spngProblem(int code) {
  // The texts and the profile are measured first (png_text_limits.h); only
  // a chunk this host does not keep can reach the decoder's limits.
  if (code == SPNG_ECHUNK_LIMITS)
    return "refused: an ancillary chunk is larger than the decoder's limit of " +
           std::to_string(kDecoderChunkBytes >> 20) + " MiB";
  return std::string("not a readable PNG (") + spng_strerror(code) + "): truncated or damaged?";
}

unsigned samplesPerPixel(uint8_t colourType) {
  switch (colourType) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
    case SPNG_COLOR_TYPE_INDEXED: return 1;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
    default: return 4;
  }
}

// Deflate encodes at best 258 bytes in two bits, 1032 to one; a file
// claiming more image data than that of its whole size is cut short, and
// is refused before its planes take memory.
constexpr uint64_t kMostDeflateRatio = 1032;

// Adam7: the first column and the column step of each pass.
constexpr uint32_t kPassFirstColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr uint32_t kPassColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};

}  // namespace

struct PngReader::State {
  std::string standardInput;  // what "-" gave, while the file reads it
  std::unique_ptr<std::FILE, FileClose> file;
  SpngContext context;
  spng_ihdr header{};
  bool transparentColour = false;
  bool alpha = false;
  // Non-interlaced 8-bit RGB or RGBA with no transparent colour, what
  // renders are: its rows are read by png_image_rows.h, not libspng, which
  // takes most of the time inflating.
  bool ownRows = false;
  SurroundingChunks around;
  bool begun = false;
  bool rowsDone = false;
};

PngReader::PngReader() : state_(std::make_unique<State>()) {}
PngReader::~PngReader() = default;

int32_t PngReader::width() const { return static_cast<int32_t>(state_->header.width); }
int32_t PngReader::height() const { return static_cast<int32_t>(state_->header.height); }
bool PngReader::hasAlpha() const { return state_->alpha; }

bool PngReader::open(const std::string& path, uint64_t maxPixels, std::string& error, const char* limitNamed) {
  State& s = *state_;
  uint64_t fileSize = 0;
  s.file.reset(openInputFile(path, s.standardInput, fileSize, error));
  if (!s.file) return false;
  if (fileSize == 0) {
    error = "not a readable PNG: the file is empty";
    return false;
  }
  // A short file of other content would otherwise read as a truncated PNG.
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  unsigned char signature[8] = {};
  const size_t signatureRead = std::fread(signature, 1, sizeof signature, s.file.get());
  if (signatureRead > 0 && std::memcmp(signature, kSignature, signatureRead) != 0) {
    error = "not a PNG file";
    return false;
  }
  if (signatureRead == sizeof signature) {
    if (std::string problem = textLimitProblem(s.file.get()); !problem.empty()) {
      error = std::move(problem);
      return false;
    }
  }
  std::rewind(s.file.get());
  s.context.reset(spng_ctx_new(0));
  if (!s.context) {
    error = "out of memory";
    return false;
  }
  spng_set_png_file(s.context.get(), s.file.get());
  spng_set_chunk_limits(s.context.get(), kDecoderChunkBytes, kDecoderCacheBytes);

  spng_ihdr& header = s.header;
  if (const int code = spng_get_ihdr(s.context.get(), &header); code != 0) {
    error = code == SPNG_ESIGNATURE ? "not a PNG file" : spngProblem(code);
    return false;
  }
  const uint64_t pixels = uint64_t{header.width} * header.height;
  if (pixels > maxPixels) {
    error = "image of " + std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels is above the limit of " +
            std::to_string(maxPixels) + " pixels (" + limitNamed + ")";
    return false;
  }
  const uint64_t rowBytes = (uint64_t{header.width} * samplesPerPixel(header.color_type) * header.bit_depth + 7) / 8;
  const uint64_t imageDataBytes = uint64_t{header.height} * (1 + rowBytes);
  if (imageDataBytes / kMostDeflateRatio > fileSize) {
    error = "not a readable PNG: its " + std::to_string(fileSize) + " bytes cannot hold the " +
            std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels it claims: truncated?";
    return false;
  }

  // Reading the transparency chunk reads every chunk before the image data:
  // a damaged one fails here, not as a puzzling later state.
  spng_trns transparency{};
  const int transparencyCode = spng_get_trns(s.context.get(), &transparency);
  if (transparencyCode != 0 && transparencyCode != SPNG_ECHUNKAVAIL) {
    error = spngProblem(transparencyCode);
    return false;
  }
  s.transparentColour = transparencyCode == 0;
  s.alpha = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA || header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
            s.transparentColour;
  s.ownRows = header.bit_depth == 8 && !s.transparentColour && header.interlace_method == SPNG_INTERLACE_NONE &&
              (header.color_type == SPNG_COLOR_TYPE_TRUECOLOR || header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA);
  s.around.colourType = header.color_type;
  return true;
}

bool PngReader::decode(DecodedPng& decoded, std::string& error) {
  return begin(decoded, error) && decodeRows(decoded, error, nullptr);
}

bool PngReader::begin(DecodedPng& decoded, std::string& error) {
  State& s = *state_;
  if (!s.context || s.begun) {
    error = "not a readable PNG";
    return false;
  }
  s.begun = true;
  const spng_ihdr& header = s.header;
  const int format = header.bit_depth == 16 ? SPNG_FMT_RGBA16 : s.alpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
  if (s.ownRows) {
    // libspng has read the chunks before the image data and found it.
    if (!findImageData(s.file.get(), s.around)) {
      error = spngProblem(SPNG_EIO);
      return false;
    }
  } else if (const int code =
                 spng_decode_image(s.context.get(), nullptr, 0, format, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
             code != 0) {
    error = spngProblem(code);
    return false;
  }
  const bool plain8 = header.bit_depth == 8 && !s.transparentColour &&
                      (header.color_type == SPNG_COLOR_TYPE_TRUECOLOR || header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA);
  decoded.convertedFrom = plain8 ? std::string() : colourKind(header, s.transparentColour);
  PlanarImage& image = decoded.image;
  image = PlanarImage();
  image.width = static_cast<int32_t>(header.width);
  image.height = static_cast<int32_t>(header.height);
  // Reserved address space takes no memory until rows are written into it:
  // a file cut short costs only the rows it held. The planes never move,
  // so a filter may read the rows already published while more arrive.
  const size_t pixels = size_t{header.width} * header.height;
  const bool interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
  for (std::vector<uint8_t>* plane : {&image.red, &image.green, &image.blue}) {
    plane->reserve(pixels);
    if (interlaced) plane->resize(pixels);
  }
  if (s.alpha) {
    image.alpha.reserve(pixels);
    if (interlaced) image.alpha.resize(pixels);
  }
  return true;
}

bool PngReader::decodeRows(DecodedPng& decoded, std::string& error, RowGate* arriving) {
  State& s = *state_;
  PlanarImage& image = decoded.image;
  bool ok = false;
  try {
    ok = s.begun && !s.rowsDone && fillRows(image, error, arriving);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  s.rowsDone = true;
  if (!ok) {
    // Whatever reads the frame meanwhile finds every row, and throws it away.
    const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
    for (std::vector<uint8_t>* plane : {&image.red, &image.green, &image.blue}) plane->resize(pixels);
    if (s.alpha) image.alpha.resize(pixels);
  }
  if (arriving != nullptr) arriving->openAll();
  if (!ok) return false;
  // The image data's last checksum, and the chunks after it up to the end
  // chunk, are only read when asked for: a damaged or cut file must not pass.
  int code = 0;
  try {
    if (s.ownRows) {
      code = readSurroundingChunks(s.file.get(), s.around, kDecoderChunkBytes, kDecoderCacheBytes, decoded.kept);
    } else {
      code = spng_decode_chunks(s.context.get());
      if (code == 0) code = readKeptChunks(s.context.get(), decoded.kept);
    }
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
  if (code != 0) {
    error = spngProblem(code);
    return false;
  }
  return true;
}

bool PngReader::fillRows(PlanarImage& image, std::string& error, RowGate* arriving) {
  State& s = *state_;
  if (s.ownRows) return fillOwnRows(image, error, arriving);
  spng_ctx* const context = s.context.get();
  const spng_ihdr& header = s.header;
  const bool wide = header.bit_depth == 16;
  const size_t width = header.width;
  const size_t height = header.height;
  const bool interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
  std::vector<uint8_t> row(width * (wide || s.alpha ? 4 : 3) * (wide ? 2 : 1));
  std::vector<uint8_t>* const planes[4] = {&image.red, &image.green, &image.blue, &image.alpha};
  const size_t outChannels = s.alpha ? 4 : 3;
  for (;;) {
    spng_row_info info{};
    int code = spng_get_row_info(context, &info);
    if (code == SPNG_EOI) break;
    if (code == 0) code = spng_decode_row(context, row.data(), row.size());
    if (code != 0 && code != SPNG_EOI) {
      error = spngProblem(code);
      return false;
    }
    const size_t y = info.row_num;
    if (!interlaced)
      for (size_t c = 0; c < outChannels; ++c) planes[c]->resize((y + 1) * width);
    const size_t first = interlaced ? kPassFirstColumn[info.pass] : 0;
    const size_t step = interlaced ? kPassColumnStep[info.pass] : 1;
    uint8_t* to[4] = {};
    for (size_t c = 0; c < outChannels; ++c) to[c] = planes[c]->data() + y * width;
    if (wide) {
      const auto* samples = reinterpret_cast<const uint16_t*>(row.data());
      for (size_t x = first; x < width; x += step)
        for (size_t c = 0; c < outChannels; ++c) to[c][x] = to8Bits(samples[x * 4 + c]);
    } else if (outChannels == 4) {
      for (size_t x = first; x < width; x += step) {
        const uint8_t* from = row.data() + x * 4;
        to[0][x] = from[0], to[1][x] = from[1], to[2][x] = from[2], to[3][x] = from[3];
      }
    } else {
      for (size_t x = first; x < width; x += step) {
        const uint8_t* from = row.data() + x * 3;
        to[0][x] = from[0], to[1][x] = from[1], to[2][x] = from[2];
      }
    }
    // Interlaced rows are whole only after the last pass.
    if (!interlaced && arriving != nullptr) arriving->publish(static_cast<int32_t>(y + 1));
    if (code == SPNG_EOI) break;
  }
  if (image.red.size() != width * height) {
    error = spngProblem(SPNG_EOF);
    return false;
  }
  return true;
}

bool PngReader::fillOwnRows(PlanarImage& image, std::string& error, RowGate* arriving) {
  State& s = *state_;
  const size_t width = s.header.width;
  const unsigned channels = s.alpha ? 4 : 3;
  std::vector<uint8_t>* const planes[4] = {&image.red, &image.green, &image.blue, &image.alpha};
  const ImageRowSink putRow = [&](uint32_t y, const uint8_t* from) {
    uint8_t* to[4] = {};
    for (unsigned c = 0; c < channels; ++c) {
      planes[c]->resize((y + 1) * width);
      to[c] = planes[c]->data() + y * width;
    }
    splitColour(from, width, channels, to[0], to[1], to[2]);
    if (channels == 4)
      for (size_t x = 0; x < width; ++x) to[3][x] = from[x * 4 + 3];
    if (arriving != nullptr) arriving->publish(static_cast<int32_t>(y + 1));
  };
  const ImageRowsShape shape{s.header.width, s.header.height, channels};
  if (const int code = readImageRows(s.file.get(), shape, putRow, s.around.afterStart); code != 0) {
    error = spngProblem(code);
    return false;
  }
  return true;
}

bool readPng(const std::string& path, uint64_t maxPixels, DecodedPng& decoded, std::string& error,
             const char* limitNamed) {
  PngReader reader;
  return reader.open(path, maxPixels, error, limitNamed) && reader.decode(decoded, error);
}

namespace {

// Image data goes out in chunks of at most this size, as most encoders
// write it, so no reader meets a chunk above its own limits.
constexpr size_t kImageDataChunkBytes = size_t{1} << 20;

// The pieces' bytes as image data chunks, each written once it is full.
class ImageDataChunks {
 public:
  explicit ImageDataChunks(PngChunkWriter& writer) : writer_(writer) {}

  void add(const ImageDataPart& part) {
    for (size_t at = 0; at < part.size;) {
      const size_t size = std::min(part.size - at, kImageDataChunkBytes - inChunk_);
      parts_.push_back({part.data + at, size});
      at += size;
      inChunk_ += size;
      if (inChunk_ == kImageDataChunkBytes) {
        writer_.chunk("IDAT", parts_);
        parts_.clear();
        inChunk_ = 0;
      }
    }
  }
  void end() {
    if (!parts_.empty()) writer_.chunk("IDAT", parts_);
  }

 private:
  PngChunkWriter& writer_;
  std::vector<PngChunkWriter::Part> parts_;
  size_t inChunk_ = 0;
};

}  // namespace

bool writePng(const std::string& path, const PlanarImage& image, const std::vector<PngChunk>& kept,
              const PngWriteOptions& options, std::string& error) {
  ImageDataEncoder encoder;
  encoder.begin(planesOf(image), {options.compressionLevel, std::max(1u, options.threads)});
  return writeEncodedPng(path, encoder, kept, error);
}

bool writeEncodedPng(const std::string& path, ImageDataEncoder& encoder, const std::vector<PngChunk>& kept,
                     std::string& error) {
  // The output is made first: one that cannot be is said before the rest
  // of the work.
  AtomicFile file(path);
  std::FILE* stream = file.open(error);
  if (stream == nullptr) {
    encoder.abandon();
    return false;
  }
  const ImagePlanes& image = encoder.image();
  PngChunkWriter writer(stream);
  writer.signature();
  PngChunk header{{'I', 'H', 'D', 'R'}, std::vector<uint8_t>(13)};
  putBigEndian32(header.body.data(), static_cast<uint32_t>(image.width));
  putBigEndian32(header.body.data() + 4, static_cast<uint32_t>(image.height));
  header.body[8] = 8;                               // bits per sample
  header.body[9] = image.alpha == nullptr ? 2 : 6;  // RGB or RGBA
  // The last three bytes stay 0: deflate, the standard filters, no interlace.
  writer.chunk(header);
  for (const PngChunk& chunk : kept) writer.chunk(chunk);
  ImageDataChunks data(writer);
  if (!encoder.finish([&](const ImageDataPart& part) { data.add(part); }, error)) return false;
  data.end();
  writer.chunk("IEND", {});
  if (!writer.ok()) {
    error = "cannot write: " + std::string(std::strerror(errno));
    return false;
  }
  return file.commit(error);
}
