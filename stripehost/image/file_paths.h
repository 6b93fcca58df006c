// Paths as the commands name their inputs and outputs.
#pragma once

#include <string>

bool isFolder(const std::string& path);

// The last part of path: "frames/a.png" -> "a.png".
std::string fileName(const std::string& path);

// path with its extension, if any, replaced by suffix, in the same folder:
// "frames/a.png", ".settings" -> "frames/a.settings".
std::string withSuffix(const std::string& path, const std::string& suffix);
