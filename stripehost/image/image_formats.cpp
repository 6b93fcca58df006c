/*
 * Turns an output's name into the format to write. PNG is answered here, and the formats library
 * is asked about every other extension; if it cannot be loaded, they count as having no writer.
 */
#include "image_formats.h"

#include <stripehost/text/lower_case.h>

#include "file_paths.h"
#include "formats_library.h"

std::string extensionOf(const std::string& path) {
  const std::string name = fileName(path);
  const size_t dot = name.find_last_of('.');
  // "out", ".png" and "out." have no extension; "a.b.TIF" gives "tif".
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
  // Without the library the list is just png, followed by the reason in brackets.
  return library != nullptr ? library->writableExtensions() : std::string(kPngFormat) + " (" + error + ")";
}
