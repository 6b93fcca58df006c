/*
 * Reads a file's bytes up to a limit and turns away whatever is not a regular file. kindOf puts a
 * stat mode into words, and its empty result stands for a regular file, which the path checks rely
 * on. The Windows reader asks about the path before opening it; the other opens first and asks the
 * descriptor, so the answer is about the very file it then reads.
 */
#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string kindOf(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return {};
  if (S_ISDIR(info.st_mode)) return "a folder";
  if (S_ISCHR(info.st_mode)) return "a character device";
#if !defined(_WIN32)
  if (S_ISFIFO(info.st_mode)) return "a FIFO";
  if (S_ISBLK(info.st_mode)) return "a block device";
  if (S_ISSOCK(info.st_mode)) return "a socket";
#endif
  return "a special file";
}

}  // namespace

std::string specialFileKind(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return {};
  return kindOf(info);
}

std::string notAModuleFile(const std::string& path) {
  const std::string kind = specialFileKind(path);
  return kind.empty() ? std::string() : path + ": not a module file (" + kind + ", not a regular file)";
}

#if defined(_WIN32)

bool readRegularFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error, size_t limit) {
  if (const std::string kind = specialFileKind(path); !kind.empty())
    return error = "cannot open " + path + ": " + kind + ", not a regular file", false;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return error = "cannot open " + path + ": " + std::strerror(errno), false;
  bytes.clear();
  unsigned char block[65536];
  while (bytes.size() < limit) {
    // The loop condition keeps limit - bytes.size() above zero. With a limit of 100000 and a
    // longer file, full reads ask for 65536 and then 34464 bytes.
    const size_t got = std::fread(block, 1, std::min(sizeof block, limit - bytes.size()), file);
    if (got == 0) break;
    bytes.insert(bytes.end(), block, block + got);
  }
  // fread gives 0 at the end and on an error alike; ferror tells them apart while the stream is
  // still open.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return error = "cannot read " + path, false;
  return true;
}

#else

bool readRegularFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& error, size_t limit) {
  // O_NONBLOCK: the open of a FIFO returns at once, and fstat then says
  // what the path is, with no gap in which it could be swapped.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return error = "cannot open " + path + ": " + std::strerror(errno), false;
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    // The message is made before close, which may change errno.
    error = "cannot look at " + path + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    return error = "cannot open " + path + ": " + kindOf(info) + ", not a regular file", false;
  }
  // Cleared only once the file is accepted, so a refusal leaves the caller's bytes as they were; a
  // failed read leaves those already read.
  bytes.clear();
  unsigned char block[65536];
  while (bytes.size() < limit) {
    const ssize_t got = read(fd, block, std::min(sizeof block, limit - bytes.size()));
    // A signal interrupted the read before any byte came, so it is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = "cannot read " + path + ": " + std::strerror(errno);
      close(fd);
      return false;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), block, block + got);
  }
  close(fd);
  return true;
}

#endif
