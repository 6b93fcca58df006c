// OpenImageIO's messages as one line of ours: they may end with a newline
// or hold several.
#pragma once

#include <string>

inline std::string libraryMessage(std::string message) {
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  for (size_t at; (at = message.find('\n')) != std::string::npos;) message.replace(at, 1, "; ");
  return message.empty() ? "no reason given" : message;
}
