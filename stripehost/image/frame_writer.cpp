#include "frame_writer.h"

#include <algorithm>
#include <new>

#include "atomic_file.h"
#include "formats_library.h"

std::string outputFormatFor(const std::string& path, const FrameOrigin& origin) {
  if (path == "-") return kPngFormat;
  const std::string named = writableFormat(extensionOf(path));
  return named.empty() ? origin.format : named;
}

bool writeFrame(const std::string& path, const PlanarImage& filtered, const DecodedFrame& source,
                const FrameWriteOptions& options, std::string& lost, std::string& error) {
  lost.clear();
  const std::string format = outputFormatFor(path, source.origin);
  try {
    if (format == kPngFormat) {
      if (!source.origin.extraChannels.empty()) lost = extraChannelsLost(source.origin, format);
      return writePng(path, filtered, source.kept, options.png, error);
    }
    FormatsLibrary* library = formatsLibrary(error);
    if (library == nullptr) return false;
    // The output is made first: one that cannot be is said before any work.
    AtomicFile file(path);
    if (file.open(error) == nullptr) return false;
    return library->write(file.writtenPath(), format, filtered, source.origin, options, lost, error) &&
           file.commit(error);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
}
