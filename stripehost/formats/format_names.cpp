#include "format_names.h"

#include <OpenImageIO/imageio.h>
#include <stripehost/image/image_formats.h>
#include <stripehost/text/lower_case.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>

std::string writerFormat(const std::string& extension) {
  const std::string asked = lowerCase(extension);
  if (asked.empty()) return "";
  if (asked == kPngFormat) return kPngFormat;
  // Asking for a writer by name never touches a file; only by a name of
  // letters is it looked up, so a path cannot sneak in.
  if (!std::all_of(asked.begin(), asked.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
    return "";
  std::unique_ptr<OIIO::ImageOutput> writer = OIIO::ImageOutput::create(asked);
  if (!writer) {
    OIIO::geterror();  // the library keeps its last error per thread: not ours to leave behind
    return "";
  }
  // Its "null" writer writes nothing and "term" draws on the terminal:
  // neither makes a file.
  const std::string format = writer->format_name();
  return format == "null" || format == "term" ? "" : format;
}

std::string writerExtensions() {
  // "tiff:tif,tiff,tx;jpeg:jpg,jpe,jpeg;..." for every writer.
  std::set<std::string> extensions{kPngFormat};
  std::istringstream formats(OIIO::get_string_attribute("extension_list"));
  for (std::string entry; std::getline(formats, entry, ';');) {
    const size_t colon = entry.find(':');
    if (colon == std::string::npos || writerFormat(entry.substr(0, colon)).empty()) continue;
    std::istringstream names(entry.substr(colon + 1));
    for (std::string name; std::getline(names, name, ',');)
      if (!writerFormat(name).empty()) extensions.insert(name);
  }
  std::string list;
  for (const std::string& name : extensions) list += (list.empty() ? "" : ", ") + name;
  return list;
}
