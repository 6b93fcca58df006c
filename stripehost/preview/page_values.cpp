/*
 * Checks the texts a page sends for the panel controls and turns them into typed values, or into
 * one sentence saying why not. parsePageValues takes the fields in a fixed order and stops at the
 * first bad one, so refusal describes a single problem. The number parsers accept a text only when
 * plainText allows its characters and the C library uses it up completely.
 */
#include "page_values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <hostkit/panel_host.h>

namespace {

// Filters characters, not grammar: "1-2" passes here and is refused later. Leading spaces, which
// strtoll and strtod would skip, are refused here.
bool plainText(const std::string& text) {
  if (text.empty() || text.size() > kLongestValueText) return false;
  for (const char c : text)
    if (!(c >= '0' && c <= '9') && c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E') return false;
  return true;
}

// Cuts an overlong text before it is quoted in a refusal, so the message stays short whatever was
// sent.
std::string shown(const std::string& text) {
  return text.size() > kLongestValueText ? text.substr(0, kLongestValueText) + "..." : text;
}

bool wholeNumber(const std::string& text, int64_t& value) {
  if (!plainText(text)) return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  // An out-of-range number sets errno, and a text such as "1.5" or "1e3" stops the parser at the
  // point or the e, so both are refused.
  if (errno != 0 || end != text.c_str() + text.size()) return false;
  value = parsed;
  return true;
}

// strtod alone would take "nan", "inf" and hexadecimal; plainText keeps to
// the decimal numbers a person types.
bool realNumber(const std::string& text, double& value) {
  if (!plainText(text)) return false;
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // "1e999" overflows to infinity and is refused here, while a number too small to represent is
  // accepted as roughly zero.
  if (end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

}  // namespace

std::optional<PageValues> parsePageValues(const std::function<const std::string*(const char*)>& field,
                                          std::string& refusal) {
  PageValues values;
  const auto whole = [&](const char* name, const char* label, int64_t lowest, int64_t highest, int32_t& into) {
    const std::string* text = field(name);
    int64_t value = 0;
    if (text == nullptr) {
      refusal = std::string(label) + " no value was sent";
      return false;
    }
    if (!wholeNumber(*text, value)) {
      refusal = std::string(label) + " takes a whole number, not \"" + shown(*text) + "\"";
      return false;
    }
    // Compared as 64-bit values before the cast below; narrowed first, 4294967297 would turn into
    // 1 and pass.
    if (value < lowest || value > highest) {
      refusal = std::string(label) + " takes " + std::to_string(lowest) + " to " + std::to_string(highest) + ", not " +
                shown(*text);
      return false;
    }
    into = static_cast<int32_t>(value);
    return true;
  };
  const auto real = [&](const char* name, const char* label, double& into) {
    const std::string* text = field(name);
    double value = 0;
    if (text == nullptr) {
      refusal = std::string(label) + " no value was sent";
      return false;
    }
    if (!realNumber(*text, value)) {
      refusal = std::string(label) + " takes a number, not \"" + shown(*text) + "\"";
      return false;
    }
    // One limit serves both signs, and both ends are allowed.
    if (std::fabs(value) > kMostPercent) {
      refusal = std::string(label) + " takes " + panelRealText(-kMostPercent) + " to " + panelRealText(kMostPercent) +
                ", not " + shown(*text);
      return false;
    }
    into = value;
    return true;
  };
  const auto key = [](PanelControlIndex control) { return kPageControls[control].key; };
  const auto label = [](PanelControlIndex control) { return kPanelLabels[control]; };
  if (!whole(key(kThicknessControl), label(kThicknessControl), 1, kMostRows, values.thickness)) return std::nullopt;
  if (!whole(key(kStepsControl), label(kStepsControl), 1, kMostRows, values.steps)) return std::nullopt;
  // The value is an item's position counted from 0, so the highest is one less than the number of
  // items.
  if (!whole(key(kSoftenControl), label(kSoftenControl), 0, static_cast<int64_t>(kSoftenItemCount) - 1, values.soften)) return std::nullopt;
  if (!real(key(kDarknessControl), label(kDarknessControl), values.darkness)) return std::nullopt;
  if (!real(key(kBoostControl), label(kBoostControl), values.boost)) return std::nullopt;
  return values;
}

// Accepts 0 to count - 1, so with 3 frames "2" is taken and "3" is not; with no frames nothing is
// accepted. A missing text gives the same empty result as a bad one.
std::optional<size_t> parseFrameIndex(const std::string* text, size_t count) {
  int64_t value = 0;
  if (text == nullptr || !wholeNumber(*text, value) || value < 0 || static_cast<uint64_t>(value) >= count)
    return std::nullopt;
  return static_cast<size_t>(value);
}
