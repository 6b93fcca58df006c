// The formats OpenImageIO's writers know, by extension or name.
#pragma once

#include <string>

// OpenImageIO's name for the format a writer knows by this extension or
// name ("tif" -> "tiff"); empty when none does.
std::string writerFormat(const std::string& extension);

// Every extension a writer knows, with "png", sorted: "bmp, dpx, ...".
std::string writerExtensions();
