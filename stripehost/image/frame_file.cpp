#include "frame_file.h"

#include <cstring>

#include "formats_library.h"
#include "input_file.h"

namespace {

// Whether the file's first bytes are a PNG signature's, or as much of one
// as the file holds: such files, the empty one too, are our codec's, which
// names what is wrong with them as a PNG.
bool startsAsPng(const std::string& path) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::string held;
  uint64_t size = 0;
  std::string ignored;
  std::FILE* file = openInputFile(path, held, size, ignored);
  if (file == nullptr) return true;  // the PNG reader says why it cannot be read
  unsigned char start[8] = {};
  const size_t got = std::fread(start, 1, sizeof start, file);
  std::fclose(file);
  return std::memcmp(start, kSignature, got) == 0;
}

}  // namespace

FrameReader::FrameReader() = default;
FrameReader::~FrameReader() = default;

bool FrameReader::open(const std::string& path, const FrameReadOptions& options, std::string& error) {
  if (path == "-" || startsAsPng(path)) return png_.open(path, options.maxPixels, error, options.limitNamed);
  FormatsLibrary* library = formatsLibrary(error);
  if (library == nullptr) return false;
  other_ = library->open(path, options, error);
  return other_ != nullptr;
}

int32_t FrameReader::width() const { return other_ ? other_->width() : png_.width(); }
int32_t FrameReader::height() const { return other_ ? other_->height() : png_.height(); }
bool FrameReader::hasAlpha() const { return other_ ? other_->hasAlpha() : png_.hasAlpha(); }
uint64_t FrameReader::heldBytes() const { return other_ ? other_->heldBytes() : 0; }
uint64_t FrameReader::libraryHeldBytes() const { return other_ ? other_->libraryHeldBytes() : 0; }
std::string FrameReader::note() const { return other_ ? other_->note() : std::string(); }

bool FrameReader::begin(DecodedFrame& decoded, std::string& error) {
  if (other_) return other_->begin(decoded, error);
  decoded.origin = FrameOrigin();
  return png_.begin(decoded, error);
}

bool FrameReader::decodeRows(DecodedFrame& decoded, std::string& error, RowGate* arriving) {
  if (!other_) return png_.decodeRows(decoded, error, arriving);
  const bool read = other_->decodeRows(decoded, error, [arriving](int32_t rows) {
    if (arriving != nullptr) arriving->publish(rows);
  });
  if (arriving != nullptr) arriving->openAll();
  return read;
}

bool readFrame(const std::string& path, const FrameReadOptions& options, DecodedFrame& decoded, std::string& error) {
  FrameReader reader;
  return reader.open(path, options, error) && reader.decode(decoded, error);
}
