// A filtered frame written through OpenImageIO's writer for its format, in
// the input's sample type where the format holds it, with the input's
// header (metadata, windows, compression) and extra channels where it can
// hold them.
#pragma once

#include <stripehost/image/frame_writer.h>

#include <string>

// Writes frame at path, a file the caller has made and commits, with a
// PNG input's metadata from its kept chunks; lost says what the format
// could not hold.
bool writeOtherFormat(const std::string& path, const std::string& format, const PlanarImage& frame,
                      const FrameOrigin& origin, const std::vector<PngChunk>& kept, const FrameWriteOptions& options,
                      std::string& lost, std::string& error);
