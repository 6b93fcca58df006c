#include "png_file.h"

#include <spng.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "atomic_file.h"
#include "input_file.h"

namespace {

struct SpngContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngContextFree>;

struct FileClose {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string colourKind(const spng_ihdr& header) {
  const std::string depth = std::to_string(header.bit_depth) + "-bit ";
  switch (header.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE: return depth + "grey";
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return depth + "grey with alpha";
    case SPNG_COLOR_TYPE_INDEXED: return depth + "palette";
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return depth + "RGBA";
    default: return depth + "RGB";
  }
}

std::string spngProblem(int code) {
  return std::string("not a readable PNG (") + spng_strerror(code) + "): truncated or damaged?";
}

}  // namespace

bool readPng(const std::string& path, uint64_t maxPixels, DecodedPng& decoded, std::string& error) {
  std::string standardInput;
  uint64_t fileSize = 0;
  std::unique_ptr<std::FILE, FileClose> file(openInputFile(path, standardInput, fileSize, error));
  if (!file) return false;
  if (fileSize == 0) {
    error = "not a readable PNG: the file is empty";
    return false;
  }
  // A short file of other content would otherwise read as a truncated PNG.
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  unsigned char signature[8] = {};
  const size_t signatureRead = std::fread(signature, 1, sizeof signature, file.get());
  if (signatureRead > 0 && std::memcmp(signature, kSignature, signatureRead) != 0) {
    error = "not a PNG file";
    return false;
  }
  std::rewind(file.get());
  SpngContext context(spng_ctx_new(0));
  if (!context) {
    error = "out of memory";
    return false;
  }
  spng_set_png_file(context.get(), file.get());

  spng_ihdr header{};
  if (const int code = spng_get_ihdr(context.get(), &header); code != 0) {
    error = code == SPNG_ESIGNATURE ? "not a PNG file" : spngProblem(code);
    return false;
  }
  const uint64_t pixels = uint64_t{header.width} * header.height;
  if (pixels > maxPixels) {
    error = "image of " + std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels is above the limit of " +
            std::to_string(maxPixels) + " pixels (--max-pixels)";
    return false;
  }

  // Reading the transparency chunk reads every chunk before the image data:
  // a damaged one fails here, not as a puzzling later state.
  spng_trns transparency{};
  const int transparencyCode = spng_get_trns(context.get(), &transparency);
  if (transparencyCode != 0 && transparencyCode != SPNG_ECHUNKAVAIL) {
    error = spngProblem(transparencyCode);
    return false;
  }
  const bool hasAlpha = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                        header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || transparencyCode == 0;
  const int format = hasAlpha ? SPNG_FMT_RGBA8 : SPNG_FMT_RGB8;
  const size_t channels = hasAlpha ? 4 : 3;
  size_t size = 0;
  if (const int code = spng_decoded_image_size(context.get(), format, &size); code != 0) {
    error = spngProblem(code);
    return false;
  }
  std::vector<uint8_t> interleaved(size);
  if (const int code = spng_decode_image(context.get(), interleaved.data(), size, format, SPNG_DECODE_TRNS); code != 0) {
    error = spngProblem(code);
    return false;
  }
  // The image data's last checksum, and the chunks after it up to the end
  // chunk, are only read when asked for: a damaged or cut file must not pass.
  if (const int code = spng_decode_chunks(context.get()); code != 0) {
    error = spngProblem(code);
    return false;
  }

  const bool plain8 = header.bit_depth == 8 && (header.color_type == SPNG_COLOR_TYPE_TRUECOLOR ||
                                                header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA);
  decoded.convertedFrom = plain8 ? std::string() : colourKind(header);
  PlanarImage& image = decoded.image;
  image = PlanarImage(static_cast<int32_t>(header.width), static_cast<int32_t>(header.height), hasAlpha);
  const uint8_t* from = interleaved.data();
  for (size_t at = 0; at < image.red.size(); ++at, from += channels) {
    image.red[at] = from[0];
    image.green[at] = from[1];
    image.blue[at] = from[2];
    if (hasAlpha) image.alpha[at] = from[3];
  }
  return true;
}

bool writePng(const std::string& path, const PlanarImage& image, int compressionLevel, std::string& error) {
  const bool hasAlpha = !image.alpha.empty();
  const size_t channels = hasAlpha ? 4 : 3;
  std::vector<uint8_t> interleaved(image.red.size() * channels);
  uint8_t* to = interleaved.data();
  for (size_t at = 0; at < image.red.size(); ++at, to += channels) {
    to[0] = image.red[at];
    to[1] = image.green[at];
    to[2] = image.blue[at];
    if (hasAlpha) to[3] = image.alpha[at];
  }

  AtomicFile file(path);
  std::FILE* stream = file.open(error);
  if (stream == nullptr) return false;
  SpngContext context(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!context) {
    error = "out of memory";
    return false;
  }
  spng_set_png_file(context.get(), stream);
  spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, compressionLevel);
  // Filtered frames change from row to row at every band, so predicting a
  // byte from its left neighbour beats the adaptive choice, which tries all
  // five predictors per row: on a filtered 3840 x 2160 frame at level 1 it
  // encodes in half the time and 7 % smaller.
  spng_set_option(context.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB);
  spng_ihdr header{};
  header.width = static_cast<uint32_t>(image.width);
  header.height = static_cast<uint32_t>(image.height);
  header.bit_depth = 8;
  header.color_type = hasAlpha ? SPNG_COLOR_TYPE_TRUECOLOR_ALPHA : SPNG_COLOR_TYPE_TRUECOLOR;
  int code = spng_set_ihdr(context.get(), &header);
  if (code == 0)
    code = spng_encode_image(context.get(), interleaved.data(), interleaved.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  if (code != 0) {
    // A write that failed (a full disk) is said by its cause, not as the
    // encoder's stream error.
    const int writeErrno = errno;
    error = code == SPNG_IO_ERROR && std::ferror(stream) ? "cannot write: " + std::string(std::strerror(writeErrno))
                                                         : std::string("cannot encode PNG: ") + spng_strerror(code);
    return false;
  }
  context.reset();
  return file.commit(error);
}
