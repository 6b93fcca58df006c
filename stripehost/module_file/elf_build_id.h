// The build id the linker writes into an ELF file (.note.gnu.build-id):
// the one name that tells two builds of a module apart, as debuggers and
// package tools know them.
#pragma once

#include <string>

// The id in hex, or empty when the file has none or cannot be read.
std::string readElfBuildId(const std::string& path);
