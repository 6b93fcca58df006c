/*
 * Gives callers a seekable stream whether the bytes come from disk or standard input, which is
 * gathered in memory first.
 */
#include "input_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

std::FILE* openInputFile(const std::string& path, std::string& held, uint64_t& size, std::string& error) {
  if (path == "-") {
    held.clear();
    char buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) held.append(buffer, got);
    if (std::ferror(stdin)) {
      error = std::string("cannot read standard input: ") + std::strerror(errno);
      return nullptr;
    }
    // Taken before the padding byte is added, so empty input still reports 0.
    size = held.size();
    if (held.empty()) held.push_back('\0');  // a stream over no bytes cannot be opened
    // The stream reads held's own bytes, so held must stay unchanged until it is closed.
    std::FILE* stream = fmemopen(held.data(), held.size(), "rb");
    if (stream == nullptr) error = std::string("cannot read standard input: ") + std::strerror(errno);
    return stream;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return nullptr;
  }
  // A folder, FIFO or device is refused before fopen, which could block on a FIFO.
  if (!S_ISREG(info.st_mode)) {
    error = "not a regular file";
    return nullptr;
  }
  size = static_cast<uint64_t>(info.st_size);
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  if (stream == nullptr) error = std::string("cannot read: ") + std::strerror(errno);
  return stream;
}
