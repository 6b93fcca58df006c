// Which file format an output's name asks for. PNG is written by our own
// codec, every other format by OpenImageIO's writer for it.
#pragma once

#include <string>

inline constexpr const char* kPngFormat = "png";

// The extension of path's last part, in lower case, without the dot; empty
// when it has none ("frames/a.TIF" -> "tif", "out" -> "").
std::string extensionOf(const std::string& path);

// The format a writer knows by this extension or format name ("jpg",
// "tif", "exr", "openexr"): "png", or OpenImageIO's name for it, such as
// "jpeg", "tiff", "openexr"; empty when no writer knows it.
std::string writableFormat(const std::string& extension);

// The extensions of every format that can be written, for messages and
// --help: "bmp, dpx, exr, ...".
std::string writableExtensions();
