// PNG files in and out as the filter sees frames: 8-bit RGB, with the
// alpha plane kept apart when the file has one.
#pragma once

#include <cstdint>
#include <string>

#include <hostkit/planar_image.h>

// 2^28 pixels: a 16384 x 16384 frame, far above any render, well below
// what exhausts memory.
inline constexpr uint64_t kDefaultMaxPixels = uint64_t{1} << 28;

struct DecodedPng {
  PlanarImage image;
  // What the file held when that was not 8-bit RGB or RGBA, e.g.
  // "16-bit RGB" or "palette"; empty otherwise.
  std::string convertedFrom;
};

// Reads path; on failure returns false with a message that does not repeat
// the path. Images above maxPixels are refused before any pixel is read.
bool readPng(const std::string& path, uint64_t maxPixels, DecodedPng& decoded, std::string& error);

// Writes image as an 8-bit RGB or RGBA PNG at path, under a temporary name
// renamed into place once complete. compressionLevel is zlib's 0 to 9.
bool writePng(const std::string& path, const PlanarImage& image, int compressionLevel, std::string& error);
