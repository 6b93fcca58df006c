/*
 * Moves settings between text and 64-byte records for the checks. configure loads a text and
 * compares it with what savedText reads back, while savedTextAfterLoading works out the expected
 * text without the module.
 */
#include "settings_record.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "check.h"

std::string describeRecord(const SceneRecord::Bytes& bytes) {
  const auto end = std::find(bytes.begin(), bytes.end(), '\0');
  const std::string text(bytes.begin(), end);
  // Must precede the next test, which is true for an empty range and would report 0 zero bytes.
  if (end == bytes.end()) return quoted(text) + " with no zero byte";
  if (std::all_of(end, bytes.end(), [](char c) { return c == '\0'; }))
    return quoted(text) + " then " + std::to_string(bytes.end() - end) + " zero bytes";
  return "\"" + visibleBytes(bytes.data(), bytes.size()) + "\"";
}

std::string savedText(const FilterApi& api, FilterInstance instance) {
  const SceneRecord::Bytes bytes = saveSettingsRecord(api, instance);
  return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), '\0'));
}

void configure(const FilterApi& api, FilterInstance instance, const std::string& text) {
  loadSettingsRecord(api, instance, SceneRecord(text));
  const std::string saved = savedText(api, instance);
  if (saved != text)
    failCheck("setting up the case by loading " + quoted(text), "save to write it back", quoted(saved),
              "the checks set an instance's settings through load and confirm them through save; "
              "see the settings-text checks");
}

std::string savedTextAfterLoading(const char* const fields[5], bool& prefixOnly) {
  std::istringstream defaults(kDefaultSettingsText);
  std::string expected;
  prefixOnly = false;
  for (int field = 0; field < 5; ++field) {
    std::string byDefault;
    // Read even when the field is given, to keep defaults in step.
    defaults >> byDefault;
    const std::string text = fields[field] != nullptr ? fields[field] : byDefault;
    // Only the last two fields are tested. For 4 3 1 and an infinite fourth field the result is "4
    // 3 1 " with its trailing space.
    if (field >= 3 && std::isinf(std::strtod(text.c_str(), nullptr))) {
      prefixOnly = true;
      return expected + " ";
    }
    expected += (field == 0 ? "" : " ");
    expected += text;
  }
  return expected;
}
