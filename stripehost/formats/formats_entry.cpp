// What stripehost-formats.so offers the host: OpenImageIO's readers and
// writers behind formats_library.h's interface.
#include <new>

#include "format_names.h"
#include "other_format_reader.h"
#include "other_format_writer.h"
#include "png_metadata.h"

namespace {

// Adapts the reader, writer and format name functions to the FormatsLibrary interface the host
// calls; it keeps no state of its own, and each opened file gets its own reader.
class OpenImageIoFormats final : public FormatsLibrary {
 public:
  std::unique_ptr<OtherFormatInput> open(const std::string& path, const FrameReadOptions& options,
                                         std::string& error) override {
    auto reader = std::make_unique<OtherFormatReader>();
    // On failure the reader is destroyed here and the caller gets null, with the reason in error.
    if (!reader->open(path, options, error)) return nullptr;
    return reader;
  }
  std::string writableFormat(const std::string& extension) override { return writerFormat(extension); }
  std::string writableExtensions() override { return writerExtensions(); }
  bool write(const std::string& path, const std::string& format, const PlanarImage& frame, const FrameOrigin& origin,
             const std::vector<PngChunk>& kept, const FrameWriteOptions& options, std::string& lost,
             std::string& error) override {
    return writeOtherFormat(path, format, frame, origin, kept, options, lost, error);
  }
  std::vector<PngChunk> pngChunksFor(const FrameOrigin& origin) override {
    // OtherFormatReader::begin stores an ImageSpec behind this opaque pointer, and the cast relies
    // on that type. An origin without a header yields no chunks.
    const auto* header = static_cast<const OIIO::ImageSpec*>(origin.header.get());
    return header != nullptr ? pngChunksOf(*header) : std::vector<PngChunk>();
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) FormatsLibrary* stripehostFormatsLibrary() noexcept {
  // Built on the first call and shared by all callers, who must not delete it.
  static OpenImageIoFormats formats;
  return &formats;
}
