// A filtered frame written in the format its output's name asks for: PNG
// by our own codec, every other format by OpenImageIO's writer, in the
// input's sample type where the format holds it, with the input's
// metadata and extra channels where it can hold them.
#pragma once

#include <string>

#include "frame_file.h"

struct FrameWriteOptions {
  PngWriteOptions png;  // its threads: those for this frame in every format
  int quality = 0;      // JPEG and the like, 1 to 100; 0: the writer's default
  FloatTransfer transfer = FloatTransfer::Srgb;
};

// What is lost when a format holds no more than colour and alpha.
inline std::string extraChannelsLost(const FrameOrigin& origin, const std::string& format) {
  std::string channels;
  for (const std::string& name : origin.extraChannels) channels += (channels.empty() ? "" : ", ") + name;
  return "the channels " + channels + " (" + format + " holds only colour and alpha)";
}

// The format path is written in: its extension's, or, when that names no
// writer (no extension, say), the input's own; "-" is PNG.
std::string outputFormatFor(const std::string& path, const FrameOrigin& origin);

// Writes filtered, made from source, at path under a temporary name renamed
// into place once complete. lost says what the output's format could not
// hold, e.g. "alpha (jpeg holds none)", for the caller to say once per kind.
bool writeFrame(const std::string& path, const PlanarImage& filtered, const DecodedFrame& source,
                const FrameWriteOptions& options, std::string& lost, std::string& error);

// writeFrame for a PNG output whose image data encoder has begun, made from
// source; the encoder's pieces are done when it returns.
bool writeEncodedPngFrame(const std::string& path, ImageDataEncoder& encoder, const DecodedFrame& source,
                          std::string& lost, std::string& error);
