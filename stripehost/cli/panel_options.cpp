/*
 * Binds the panel's five values to command-line options, with labels and ranges taken from the
 * shared facts tables so that help and limits follow them. Validators run during the parse and
 * leave each text in the form the value is stored in. The two row counts are held to the panel's
 * ranges; the two percentages need only be finite.
 */
#include "panel_options.h"

#include <facts/module_facts.h>
#include <facts/panel_value_ranges.h>

#include <cstdint>
#include <cctype>
#include <string>

#include "number_options.h"

namespace {

template <size_t count>
std::string join(const char* const (&words)[count], const char* between) {
  std::string joined;
  // The separator goes in only once something has been joined, so "a" and "b" give "a, b" with
  // none at either end.
  for (const char* word : words) joined += (joined.empty() ? "" : between) + std::string(word);
  return joined;
}

// The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can be.
std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A word of the command line, or the panel's own item ("Both", "(None)"),
// in any case: the value becomes the word.
CLI::Validator softenWord() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // One index pairs a word with its panel item. The words are compared as they stand, so
        // they must be lower case in the table; the items may have capitals.
        for (size_t item = 0; item < kSoftenItemCount; ++item)
          if (lowered(text) == kSoftenWords[item] || lowered(text) == lowered(kSoftenItems[item])) {
            text = kSoftenWords[item];
            return {};
          }
        return "not one of " + join(kSoftenWords, ", ") + " (or the panel's " + join(kSoftenItems, ", ") + "): " + text;
      },
      "");
}

}  // namespace

void addPanelValueOptions(CLI::App& app, PanelValues& values) {
  const auto described = [](size_t control) { return std::string("\"") + kPanelLabels[control] + "\""; };
  const auto whole = [](size_t control) {
    return wholeNumberIn(kPanelValueRanges[control].lowest, kPanelValueRanges[control].highest);
  };
  app.add_option("--thickness", values.thickness, described(kThicknessControl) + " in rows")
      ->transform(whole(kThicknessControl))
      ->group("Panel values");
  app.add_option("--steps", values.steps, described(kStepsControl) + ", the row period")
      ->transform(whole(kStepsControl))
      ->group("Panel values");
  // The validator has no description of its own, so the type name shows the choices in the help.
  app.add_option("--soften", values.soften, described(kSoftenControl))
      ->transform(softenWord())
      ->type_name("{" + join(kSoftenWords, ",") + "}")
      ->group("Panel values");
  app.add_option("--darkness", values.darkness,
                 described(kDarknessControl) + ", the share taken off a band row's value (25: rows at 75 %)")
      ->transform(finiteRealNumber())
      ->group("Panel values");
  app.add_option("--boost", values.boost, described(kBoostControl))
      ->transform(finiteRealNumber())
      ->group("Panel values");
}
