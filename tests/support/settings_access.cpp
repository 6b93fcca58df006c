/*
 * Carries settings into a filter instance and back as text: three integers and two reals,
 * separated by single spaces. On the way in, the text is built and measured before the module
 * loads it, and NaN factors follow by direct memory copy. On the way out, the saved record is
 * split into words and parsed strictly, so stray characters fail the running test instead of being
 * skipped.
 */
#include "settings_access.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#include "module_under_test.h"
#include <hostkit/scene_record.h>

namespace {

// The module reads at most this many characters of one real.
constexpr size_t kLongestRealText = 28;

std::string integerText(int32_t value) {
  char text[16];
  // The longest value, -2147483648, takes 11 characters, so the buffer suffices and the result's
  // error code needs no check.
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// The shortest text that reads back as value, its exponent without a plus
// sign or leading zeros so that the longest settings still fit the record.
std::string exactRealText(double value) {
  if (std::isnan(value)) return "0";
  if (std::isinf(value)) return value > 0 ? "1e999" : "-1e999";  // beyond every double
  char buffer[40];
  std::string text(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
  const size_t marker = text.find('e');
  if (marker == std::string::npos) return text;
  std::string exponent = text.substr(marker + 1);
  const bool negative = exponent[0] == '-';
  // Strips sign and zeros together: 1e-05 has the exponent "-05", which becomes "5" and gets its
  // minus back below, giving "1e-5"; 1e+22 becomes "1e22".
  exponent.erase(0, exponent.find_first_not_of("+-0"));
  if (exponent.empty()) exponent = "0";
  return text.substr(0, marker + 1) + (negative ? "-" : "") + exponent;
}

// NaN alone has no record text: it is written into the instance record.
void putNanFactorsIntoInstanceRecord(FilterInstance instance, const Settings& settings) {
  // Starts from the record as loaded, so that the other fields go back unchanged.
  Settings record = instanceRecordOf(instance);
  if (std::isnan(settings.darkFactor)) record.darkFactor = settings.darkFactor;
  if (std::isnan(settings.boostFactor)) record.boostFactor = settings.boostFactor;
  putInstanceRecord(instance, record);
}

bool readInteger(const std::string& text, int32_t& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole word must be consumed: "12x" parses as 12 but is refused.
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool readReal(const std::string& text, double& value) {
  // from_chars reports these as out of range and leaves value untouched, so infinities are matched
  // by their text first.
  if (text == "1e+999" || text == "-1e+999") {
    value = text[0] == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::vector<std::string> splitAtSpaces(const std::string& text) {
  // Starting with one empty word means two adjacent spaces yield an empty word, which no reader
  // accepts.
  std::vector<std::string> words(1);
  for (char c : text) {
    if (c == ' ') words.emplace_back();
    else words.back() += c;
  }
  return words;
}

}  // namespace

std::string exactRecordText(const Settings& settings) {
  return integerText(settings.stepSize) + " " + integerText(settings.softenMode) + " " +
         integerText(settings.thickness) + " " + exactRealText(settings.darkFactor) + " " +
         exactRealText(settings.boostFactor);
}

void configure(FilterInstance instance, const Settings& settings) {
  // Both length checks come before the load, so a refused setting leaves the instance as it was.
  for (double factor : {settings.darkFactor, settings.boostFactor})
    if (exactRealText(factor).size() > kLongestRealText) {
      ADD_FAILURE() << "the factor text \"" << exactRealText(factor) << "\" is longer than the "
                    << kLongestRealText << " characters the module reads of a real";
      return;
    }
  const std::string text = exactRecordText(settings);
  if (text.size() > SETTINGS_RECORD_BYTES) {
    ADD_FAILURE() << "the settings text \"" << text << "\" has " << text.size() << " characters, more than the "
                  << SETTINGS_RECORD_BYTES << "-byte record holds";
    return;
  }
  loadSettingsRecord(filterApi(), instance, SceneRecord(text));
  // Must follow the load, which would overwrite a NaN with the "0" written in its place.
  putNanFactorsIntoInstanceRecord(instance, settings);
}

Settings settingsOf(FilterInstance instance) {
  const std::string text = SceneRecord(saveSettingsRecord(filterApi(), instance)).text();
  const std::vector<std::string> words = splitAtSpaces(text);
  Settings settings;
  // The count is tested first because it guards the indexing; after the first bad word, the
  // remaining fields keep their defaults.
  const bool read = words.size() == 5 && readInteger(words[0], settings.stepSize) &&
                    readInteger(words[1], settings.softenMode) && readInteger(words[2], settings.thickness) &&
                    readReal(words[3], settings.darkFactor) && readReal(words[4], settings.boostFactor);
  if (!read) ADD_FAILURE() << "the saved record \"" << text << "\" does not read as three integers and two reals";
  return settings;
}
