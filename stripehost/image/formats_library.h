// Formats other than PNG, through OpenImageIO, in a library of their own
// (stripehost-formats.so beside stripehost, or installed with the module)
// that is loaded the first time such a file is met: OpenImageIO and the
// libraries it brings take a good part of a second to load, which a run
// on PNG files never pays.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame_file.h"

struct FrameWriteOptions;

inline constexpr const char* kFormatsLibraryFileName = "stripehost-formats.so";

// One file opened by the library's reader: FrameReader's steps.
class OtherFormatInput {
 public:
  virtual ~OtherFormatInput() = default;
  virtual int32_t width() const = 0;
  virtual int32_t height() const = 0;
  virtual bool hasAlpha() const = 0;
  virtual uint64_t heldBytes() const = 0;
  virtual uint64_t libraryHeldBytes() const = 0;
  virtual std::string note() const = 0;
  virtual bool begin(DecodedFrame& decoded, std::string& error) = 0;
  // published(rows): rows [0, rows) are in place.
  virtual bool decodeRows(DecodedFrame& decoded, std::string& error, const std::function<void(int32_t)>& published) = 0;
};

class FormatsLibrary {
 public:
  // Reads the header only; errors do not repeat the path.
  virtual std::unique_ptr<OtherFormatInput> open(const std::string& path, const FrameReadOptions& options,
                                                 std::string& error) = 0;
  // image_formats.h's, for every format but PNG.
  virtual std::string writableFormat(const std::string& extension) = 0;
  virtual std::string writableExtensions() = 0;
  // Writes frame in format at path, a file the caller made and commits;
  // kept: a PNG input's chunks, whose metadata the header takes.
  virtual bool write(const std::string& path, const std::string& format, const PlanarImage& frame,
                     const FrameOrigin& origin, const std::vector<PngChunk>& kept, const FrameWriteOptions& options,
                     std::string& lost, std::string& error) = 0;
  // The chunks a PNG output keeps of another format's header.
  virtual std::vector<PngChunk> pngChunksFor(const FrameOrigin& origin) = 0;

 protected:
  ~FormatsLibrary() = default;
};

// What the library exports, by this name.
using FormatsLibraryEntry = FormatsLibrary* (*)() noexcept;
inline constexpr const char* kFormatsLibraryEntryName = "stripehostFormatsLibrary";

// The library, loaded once; null with why when it cannot be.
FormatsLibrary* formatsLibrary(std::string& error);
