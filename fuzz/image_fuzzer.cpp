// stripehost's frame reading over arbitrary bytes: truncated, corrupted,
// lying headers, as a PNG for our codec and, when the bytes do not start as
// one, as any other format for the formats library. Reading either fails
// with a message or gives a whole image of the size the header claims,
// within the pixel limit; an image read is written as PNG and read back
// pixel for pixel.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = scratchPath("input.png");
  writeFile(input, data, size);
  DecodedFrame decoded;
  std::string error;
  if (!readFrame(input, {kMaxPixels}, decoded, error)) {
    FUZZ_CHECK(!error.empty(), "reading failed without a message");
    return 0;
  }
  const PlanarImage& image = decoded.image;
  const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  FUZZ_CHECK(image.width > 0 && image.height > 0 && pixels <= kMaxPixels, "read an image of %d x %d", image.width,
             image.height);
  FUZZ_CHECK(image.red.size() == pixels && image.green.size() == pixels && image.blue.size() == pixels &&
                 (image.alpha.empty() || image.alpha.size() == pixels),
             "planes of %zu, %zu, %zu and %zu values for %d x %d", image.red.size(), image.green.size(),
             image.blue.size(), image.alpha.size(), image.width, image.height);

  const std::string output = scratchPath("output.png");
  FUZZ_CHECK(writePng(output, image, 0, error), "cannot write the image read: %s", error.c_str());
  DecodedPng again;
  FUZZ_CHECK(readPng(output, kMaxPixels, again, error), "cannot read the image written: %s", error.c_str());
  FUZZ_CHECK(samePixels(again.image, image) && again.convertedFrom.empty(),
             "the image written reads back other pixels");
  return 0;
}
