// Names a person types in any case (file extensions, frame size names),
// compared as one.
#pragma once

#include <cctype>
#include <string>

inline std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
