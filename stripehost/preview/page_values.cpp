/*
 * Turns the texts a request carries into typed values, or into nothing when one breaks a rule. The
 * public parsers share the number readers below, which first hold a text to a short run of number
 * characters and then require the C library to consume it whole. Panel values also leave a refusal
 * text for the page; the frame, region and order parsers return only nothing, so their caller
 * words the answer.
 */
#include "page_values.h"

#include <cctype>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include <facts/panel_value_ranges.h>

namespace {

// Limits characters and length, not form: "1e", "--5" and "." pass here and fail later, when the
// parse stops short of the end. Leading spaces, which strtoll and strtod would skip, are refused
// here.
bool plainText(const std::string& text) {
  if (text.empty() || text.size() > kLongestValueText) return false;
  for (const char c : text)
    if (!(c >= '0' && c <= '9') && c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E') return false;
  return true;
}

std::string shown(const std::string& text) {
  return text.size() > kLongestValueText ? text.substr(0, kLongestValueText) + "..." : text;
}

bool wholeNumber(const std::string& text, int64_t& value) {
  if (!plainText(text)) return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  // "1e3" and "2.0" pass plainText but stop strtoll at the "e" or the dot, so they are no whole
  // numbers. errno catches a text beyond 64 bits, which strtoll would clamp.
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
  // "1e999" is consumed whole but overflows to infinity, so the finite check is what refuses it.
  if (end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

}  // namespace

std::optional<PageValues> parsePageValues(const SentField& field, std::string& refusal) {
  PageValues values;
  // Each call of sent reuses this string, so a returned pointer holds its value only until the
  // next control is read.
  std::string holder;
  // The one text sent under name, or null with the refusal said.
  const auto sent = [&](const char* name, const char* label) -> const std::string* {
    const size_t count = field(name, holder);
    if (count == 1) return &holder;
    refusal = std::string(label) + (count == 0 ? " no value was sent" : " was sent more than once");
    return nullptr;
  };
  const auto whole = [&](PanelControlIndex control, int32_t& into) {
    const char* const name = kPageControls[control].key;
    const char* const label = kPanelLabels[control];
    const int64_t lowest = kPanelValueRanges[control].lowest, highest = kPanelValueRanges[control].highest;
    const std::string* text = sent(name, label);
    int64_t value = 0;
    if (text == nullptr) return false;
    if (!wholeNumber(*text, value)) {
      refusal = std::string(label) + " takes a whole number, not \"" + shown(*text) + "\"";
      return false;
    }
    // Compared in 64 bits before the narrowing below: 4294967297 cut to 32 bits would pass as 1.
    if (value < lowest || value > highest) {
      refusal = std::string(label) + " takes " + std::to_string(lowest) + " to " + std::to_string(highest) + ", not " +
                shown(*text);
      return false;
    }
    into = static_cast<int32_t>(value);
    return true;
  };
  const auto real = [&](PanelControlIndex control, double& into) {
    const char* const name = kPageControls[control].key;
    const char* const label = kPanelLabels[control];
    const std::string* text = sent(name, label);
    double value = 0;
    if (text == nullptr) return false;
    if (!realNumber(*text, value)) {
      refusal = std::string(label) + " takes a finite number, not \"" + shown(*text) + "\"";
      return false;
    }
    into = value;
    return true;
  };
  // Stops at the first control that fails, so refusal names that one.
  if (!whole(kThicknessControl, values.thickness) || !whole(kStepsControl, values.steps) ||
      !whole(kSoftenControl, values.soften) || !real(kDarknessControl, values.darkness) ||
      !real(kBoostControl, values.boost))
    return std::nullopt;
  return values;
}

std::optional<FrameRegion> parseFrameRegion(const std::string* const (&sides)[4]) {
  int sent = 0;
  for (const std::string* side : sides) sent += side != nullptr;
  if (sent == 0) return FrameRegion{};
  if (sent != 4) return std::nullopt;
  FrameRegion region;
  // Same order as sides, since the two arrays are walked together.
  int64_t* const into[4] = {&region.left, &region.top, &region.right, &region.bottom};
  for (int i = 0; i < 4; ++i)
    if (!wholeNumber(*sides[i], *into[i]) || *into[i] < 0) return std::nullopt;
  // Ends are excluded, so left 10 with right 10 holds no pixel and is refused.
  if (region.right <= region.left || region.bottom <= region.top) return std::nullopt;
  return region;
}

std::optional<size_t> parseFrameIndex(const std::string* text, size_t count) {
  int64_t value = 0;
  // With a count of 3, "2" is taken and "3" refused; a count of 0 refuses every index.
  if (text == nullptr || !wholeNumber(*text, value) || value < 0 || static_cast<uint64_t>(value) >= count)
    return std::nullopt;
  return static_cast<size_t>(value);
}

std::optional<RenderOrder> parseRenderOrder(const std::string* page, const std::string* sequence) {
  if (page == nullptr && sequence == nullptr) return RenderOrder{};
  if (page == nullptr || sequence == nullptr || page->empty() || page->size() > 64) return std::nullopt;
  for (const char c : *page)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return std::nullopt;
  int64_t value = 0;
  // Starting at 1 keeps a sent sequence distinct from the 0 that stands for none.
  if (!wholeNumber(*sequence, value) || value < 1) return std::nullopt;
  return RenderOrder{*page, static_cast<uint64_t>(value)};
}
