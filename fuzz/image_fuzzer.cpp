// stripehost's frame reading over arbitrary bytes: truncated, corrupted,
// lying headers, as a PNG for our codec and, when the bytes do not start as
// one, as any other format for the formats library. Reading either fails
// with a message or gives a whole image of the size the header claims,
// within the pixel limit; an image read is written as PNG and read back
// pixel for pixel. A non-interlaced 8-bit RGB or RGBA file, whose rows our
// own reader inflates and unfilters, gives the pixels libspng gives too.
// Each PNG is read again with its chunks' CRCs made right, so that changes
// reach the image data instead of stopping at a checksum.
#include <spng.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_failure.h"
#include <stripehost/image/frame_file.h>
#include <stripehost/image/png_file.h>

namespace {

// Small enough that a lying header cannot make each run allocate much.
constexpr uint64_t kMaxPixels = uint64_t{1} << 18;

std::string scratchPath(const char* name);

void removeScratch() {
  std::remove(scratchPath("input.png").c_str());
  std::remove(scratchPath("output.png").c_str());
}

// A folder of this process's own for the files under test, removed at exit
// (so its name must outlive the static destructors).
const std::string& scratchFolder() {
  static const std::string& folder = *[] {
    const char* base = std::getenv("TMPDIR");
    auto* pattern = new std::string(std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                                    "/stripewash-image-fuzz-XXXXXX");
    if (mkdtemp(pattern->data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    std::atexit([] {
      removeScratch();
      rmdir(scratchFolder().c_str());
    });
    return pattern;
  }();
  return folder;
}

std::string scratchPath(const char* name) { return scratchFolder() + "/" + name; }

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(file != nullptr, "cannot create %s", path.c_str());
  FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, file) == size, "cannot write %s", path.c_str());
  std::fclose(file);
}

bool samePixels(const PlanarImage& a, const PlanarImage& b) {
  return a.width == b.width && a.height == b.height && a.red == b.red && a.green == b.green && a.blue == b.blue &&
         a.alpha == b.alpha;
}

struct SpngFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

// When libspng reads the rows of a file our reader took as non-interlaced
// 8-bit RGB or RGBA, they are the same rows. (libspng passes some a reader
// must refuse, a wrong Adler-32 after the last row, so only one way.)
void checkWithLibspng(const uint8_t* data, size_t size, const PlanarImage& image) {
  std::unique_ptr<spng_ctx, SpngFree> context(spng_ctx_new(0));
  FUZZ_CHECK(context != nullptr, "out of memory");
  spng_set_png_buffer(context.get(), data, size);
  spng_ihdr header{};
  if (spng_get_ihdr(context.get(), &header) != 0 || header.bit_depth != 8 || header.interlace_method != 0) return;
  if (header.color_type != SPNG_COLOR_TYPE_TRUECOLOR && header.color_type != SPNG_COLOR_TYPE_TRUECOLOR_ALPHA) return;
  spng_trns transparency{};
  if (spng_get_trns(context.get(), &transparency) == 0) return;
  const size_t channels = header.color_type == SPNG_COLOR_TYPE_TRUECOLOR ? 3 : 4;
  std::vector<uint8_t> rows(size_t{header.width} * header.height * channels);
  if (spng_decode_image(context.get(), rows.data(), rows.size(), channels == 3 ? SPNG_FMT_RGB8 : SPNG_FMT_RGBA8, 0) !=
      0)
    return;
  const std::vector<uint8_t>* const planes[4] = {&image.red, &image.green, &image.blue, &image.alpha};
  FUZZ_CHECK((channels == 4) == !image.alpha.empty(), "libspng finds %zu channels", channels);
  for (size_t i = 0; i < rows.size(); ++i)
    FUZZ_CHECK((*planes[i % channels])[i / channels] == rows[i], "libspng reads other pixels, from sample %zu on", i);
}

uint32_t bigEndian(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// bytes with every whole chunk's CRC that of its type and data; false when
// none changed.
bool withRightCrcs(std::vector<uint8_t>& bytes) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return false;
  bool changed = false;
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint64_t length = bigEndian(&bytes[at]);
    if (at + 12 + length > bytes.size()) break;
    const uint32_t crc = static_cast<uint32_t>(crc32(0, &bytes[at + 4], static_cast<uInt>(length + 4)));
    uint8_t* stored = &bytes[at + 8 + length];
    if (bigEndian(stored) != crc) {
      for (int i = 0; i < 4; ++i) stored[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
      changed = true;
    }
    at += 12 + length;
  }
  return changed;
}

void readAndCheck(const uint8_t* data, size_t size) {
  const std::string input = scratchPath("input.png");
  writeFile(input, data, size);
  DecodedFrame decoded;
  std::string error;
  if (!readFrame(input, {kMaxPixels}, decoded, error)) {
    FUZZ_CHECK(!error.empty(), "reading failed without a message");
    return;
  }
  const PlanarImage& image = decoded.image;
  const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  FUZZ_CHECK(image.width > 0 && image.height > 0 && pixels <= kMaxPixels, "read an image of %d x %d", image.width,
             image.height);
  FUZZ_CHECK(image.red.size() == pixels && image.green.size() == pixels && image.blue.size() == pixels &&
                 (image.alpha.empty() || image.alpha.size() == pixels),
             "planes of %zu, %zu, %zu and %zu values for %d x %d", image.red.size(), image.green.size(),
             image.blue.size(), image.alpha.size(), image.width, image.height);

  checkWithLibspng(data, size, image);

  const std::string output = scratchPath("output.png");
  FUZZ_CHECK(writePng(output, image, 0, error), "cannot write the image read: %s", error.c_str());
  DecodedPng again;
  FUZZ_CHECK(readPng(output, kMaxPixels, again, error), "cannot read the image written: %s", error.c_str());
  FUZZ_CHECK(samePixels(again.image, image) && again.convertedFrom.empty(),
             "the image written reads back other pixels");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  readAndCheck(data, size);
  std::vector<uint8_t> fixed(data, data + size);
  if (withRightCrcs(fixed)) readAndCheck(fixed.data(), fixed.size());
  return 0;
}
