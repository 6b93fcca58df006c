#include "image_formats.h"

#include <cctype>

#include "file_paths.h"
#include "formats_library.h"

namespace {

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::string extensionOf(const std::string& path) {
  const std::string name = fileName(path);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == name.size()) return "";
  return lowerCase(name.substr(dot + 1));
}

std::string writableFormat(const std::string& extension) {
  const std::string asked = lowerCase(extension);
  if (asked.empty()) return "";
  if (asked == kPngFormat) return kPngFormat;  // never loads the formats library
  std::string error;
  FormatsLibrary* library = formatsLibrary(error);
  return library != nullptr ? library->writableFormat(asked) : "";
}

std::string writableExtensions() {
  std::string error;
  FormatsLibrary* library = formatsLibrary(error);
  return library != nullptr ? library->writableExtensions() : std::string(kPngFormat) + " (" + error + ")";
}
