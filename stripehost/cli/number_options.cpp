/*
 * Builds CLI11 validators that judge an option's text before it is converted. Each returns an
 * empty string to accept and a message to refuse. The whole-number one also rewrites the text,
 * which is why it must go through transform: check discards changes.
 */
#include "number_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

std::string plain(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

}  // namespace

CLI::Validator wholeNumberIn(int64_t min, int64_t max) {
  const std::string range = std::to_string(min) + " to " + std::to_string(max);
  return CLI::Validator(
      [min, max, range](std::string& text) -> std::string {
        // Skips one sign: "-5" is read from index 1, while "+" alone and an empty text have no
        // digits left and are refused.
        size_t at = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
        if (at == text.size() || text.find_first_not_of("0123456789", at) != std::string::npos)
          return "not a whole number: " + text;
        errno = 0;
        // An overflow comes back clamped to the type's limit, which a max of INT64_MAX would
        // accept; only errno, cleared above, tells the two apart.
        const long long value = std::strtoll(text.c_str(), nullptr, 10);  // base 10: 010 is ten
        if (errno == ERANGE || value < min || value > max) return text + " is out of range (" + range + ")";
        text = std::to_string(value);  // no leading zero left for the parser to read as octal
        return std::string();
      },
      range);
}

CLI::Validator realNumberIn(double min, double max) {
  const std::string range = plain(min) + " to " + plain(max);
  return CLI::Validator(
      [min, max, range](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // "5x" stops before the end, and "1e999" becomes infinite. NaN must be refused here, since
        // both comparisons below are false for it.
        if (text.empty() || *end != '\0' || !std::isfinite(value)) return "not a finite number: " + text;
        if (value < min || value > max) return text + " is out of range (" + range + ")";
        return std::string();
      },
      range);
}

CLI::Validator finiteRealNumber() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !std::isfinite(value)) return "not a finite number: " + text;
        return std::string();
      },
      "NUMBER");
}

CLI::Validator sizeAboveZero() {
  return CLI::Validator(
      [](std::string& bytes) -> std::string {
        // Looks at digits rather than a number, so no size can overflow: "0" and "00" are refused.
        if (bytes.find_first_not_of('0') != std::string::npos) return std::string();
        return bytes + " leaves no room for a frame: give a size above 0, such as 512MB or 2GB";
      },
      "SIZE");
}
