// An input file as a user names it: a regular file, or "-" for standard
// input, which is read to its end first so that a reader can seek in it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Opens path for reading; null with a message (not repeating the path)
// on failure. size is the file's length in bytes; held keeps what standard
// input gave while the stream is open.
std::FILE* openInputFile(const std::string& path, std::string& held, uint64_t& size, std::string& error);
