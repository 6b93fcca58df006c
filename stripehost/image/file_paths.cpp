/*
 * Path helpers that work on the text alone, except isFolder, which asks the system and follows
 * links.
 */
#include "file_paths.h"

#include <sys/stat.h>

bool isFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string fileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string withSuffix(const std::string& path, const std::string& suffix) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // The dot must lie past the first character of the name: "v1.2/frame" and "a/.settings" have no
  // extension.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasExtension ? path.substr(0, dot) : path) + suffix;
}
