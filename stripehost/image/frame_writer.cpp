#include "frame_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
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
      if (!source.origin.header) return writePng(path, filtered, source.kept, options.png, error);
      FormatsLibrary* library = formatsLibrary(error);  // loaded already: it read the input
      return library != nullptr && writePng(path, filtered, library->pngChunksFor(source.origin), options.png, error);
    }
    FormatsLibrary* library = formatsLibrary(error);
    if (library == nullptr) return false;
    // The output is made first: one that cannot be is said before any work.
    AtomicFile file(path);
    std::FILE* stream = file.open(error);
    if (stream == nullptr) return false;
    // The library's writers go back in the file to finish it (TIFF's
    // directory, say): into a FIFO that would leave a torn file.
    if (lseek(fileno(stream), 0, SEEK_CUR) < 0 && errno == ESPIPE) {
      error = "a " + format +
              " file cannot be written into a pipe or FIFO, which cannot be gone back in; "
              "write it to a file, or write PNG";
      return false;
    }
    return library->write(file.writtenPath(), format, filtered, source.origin, source.kept, options, lost, error) &&
           file.commit(error);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
}
