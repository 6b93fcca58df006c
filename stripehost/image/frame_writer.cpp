/*
 * Picks the output's format and passes the frame to the writer for it. For PNG, writeFrame starts
 * an encoder and goes on through writeEncodedPngFrame, which a caller with its own running encoder
 * enters directly. Other formats are written by the formats library into an AtomicFile, which is
 * then committed. Both functions clear lost first and report exhausted memory as an error.
 */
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
      ImageDataEncoder encoder;
      // A thread count of 0 is raised to 1.
      encoder.begin(planesOf(filtered), {options.png.compressionLevel, std::max(1u, options.png.threads)});
      return writeEncodedPngFrame(path, encoder, source, lost, error);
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
    // The library opens the file by name, so stream serves only the seek test above. A failed
    // write skips commit, and the temporary file goes with file.
    return library->write(file.writtenPath(), format, filtered, source.origin, source.kept, options, lost, error) &&
           file.commit(error);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
}

bool writeEncodedPngFrame(const std::string& path, ImageDataEncoder& encoder, const DecodedFrame& source,
                          std::string& lost, std::string& error) {
  lost.clear();
  try {
    if (!source.origin.extraChannels.empty()) lost = extraChannelsLost(source.origin, kPngFormat);
    // Without a header from another format, the chunks kept from the source go out as they are;
    // with one, the library makes the chunks from it.
    if (!source.origin.header) return writeEncodedPng(path, encoder, source.kept, error);
    FormatsLibrary* library = formatsLibrary(error);  // loaded already: it read the input
    if (library == nullptr) {
      // The encoder is the caller's and already running, so a return that never reaches
      // writeEncodedPng has to abandon it here.
      encoder.abandon();
      return false;
    }
    return writeEncodedPng(path, encoder, library->pngChunksFor(source.origin), error);
  } catch (const std::bad_alloc&) {
    encoder.abandon();
    error = "out of memory";
    return false;
  }
}
