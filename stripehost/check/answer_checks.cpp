// Known answers: values worked out by hand from the contract and written
// here, so that a module of the right shape but wrong arithmetic fails.
#include <cstring>

#include "catalogue.h"
#include "check_frames.h"
#include "settings_record.h"

namespace {

const std::vector<int> kTenRows{100, 110, 120, 130, 140, 150, 160, 170, 180, 190};

std::vector<int> tenRowsWith(size_t row, int value) {
  std::vector<int> rows = kTenRows;
  rows[row] = value;
  return rows;
}

struct ColumnCase {
  const char* name;
  const char* settings;
  std::vector<int> input;
  std::vector<int> expected;
  const char* hint;
};

const char* const kBands = "band rows are trunc(v x darkFactor); plain rows pass; every value then gets "
                           "v + trunc(v x boostFactor), clamped to 0..255";
const char* const kAbove = "the above blend of line row y stores row y-1 as (dark(in(y-1)) + in(y-1) + in(y-2)) / 3, "
                           "dark truncated before the sum";
const char* const kBelow = "the below blend stores row r = y - step + thickness as "
                           "(dark(in(y-1)) + in(r+2) + in(r+1)) / 3";
const char* const kBoth = "with both blends, above comes before below and the last store stands";

const std::vector<ColumnCase>& columnCases() {
  static const std::vector<ColumnCase> cases{
      {"none", "4 0 1 0.75 0", kTenRows, {75, 110, 120, 130, 105, 150, 160, 170, 135, 190}, kBands},
      {"above", "4 1 1 0.75 0", kTenRows, {75, 110, 120, 115, 105, 150, 160, 152, 135, 190}, kAbove},
      {"below", "4 2 1 0.75 0", kTenRows, {75, 115, 120, 130, 105, 152, 160, 170, 135, 190}, kBelow},
      {"both", "4 3 1 0.75 0", kTenRows, {75, 115, 120, 115, 105, 152, 160, 152, 135, 190}, kBoth},
      {"both, boost 0.1, row 9 at 250", "4 3 1 0.75 0.1", tenRowsWith(9, 250),
       {82, 126, 132, 126, 115, 167, 176, 167, 148, 255}, kBands},
      {"both, boost -0.5", "4 3 1 0.75 -0.5", kTenRows, {38, 58, 60, 58, 53, 76, 80, 76, 68, 95},
       "trunc(-37.5) is -37: products are truncated toward zero"},
      {"thickness 3, both", "4 3 3 0.75 0", kTenRows, {75, 82, 90, 129, 105, 112, 120, 165, 135, 142}, kBoth},
      {"thickness 3, above", "4 1 3 0.75 0", kTenRows, {75, 82, 90, 115, 105, 112, 120, 152, 135, 142}, kAbove},
      {"thickness 3, below", "4 2 3 0.75 0", kTenRows, {75, 82, 90, 129, 105, 112, 120, 165, 135, 142}, kBelow},
      {"thickness 2, both", "4 3 2 0.75 0", kTenRows, {75, 82, 122, 115, 105, 112, 159, 152, 135, 142},
       "the below blend takes the line row's own input, undarkened"},
      {"step 2, above", "2 1 1 0.75 0", kTenRows, {75, 110, 90, 115, 105, 134, 120, 152, 135, 190},
       "line row 2 makes no above blend: it is below 3"},
      {"darkness 0.99", "4 0 1 0.99 0", std::vector<int>(8, 100), {99, 100, 100, 100, 99, 100, 100, 100},
       "round 100 x 0.99 to a double (99.0) before truncating: no extended precision"},
      {"darkness 1.5", "4 0 1 1.5 0", std::vector<int>(5, 200), {255, 200, 200, 200, 255}, kBands},
      {"softening 7", "4 7 1 0.75 0", kTenRows, {75, 110, 120, 130, 105, 150, 160, 170, 135, 190},
       "a softenMode other than 1, 2, 3 softens nothing"},
      {"softening -1", "4 -1 1 0.75 0", kTenRows, {75, 110, 120, 130, 105, 150, 160, 170, 135, 190},
       "a softenMode other than 1, 2, 3 softens nothing"},
      {"thickness 6, step 4, twenty rows", "4 0 6 0.75 0", std::vector<int>(20, 100),
       {75, 75, 75, 75, 75, 75, 100, 100, 75, 75, 75, 75, 75, 75, 100, 100, 75, 75, 75, 75},
       "rows inside a band are never tested as line rows"},
  };
  return cases;
}

void tenRowFrames(CheckContext& context) {
  const FilterApi& api = context.filter();
  for (const ColumnCase& c : columnCases()) {
    ScopedInstance instance(api);
    configure(api, instance.get(), c.settings);
    const PlanarImage image = greyColumn(c.input);
    FrameHost frame(image);
    frame.run(api, instance.get());
    const std::string what = std::string("the frame '") + c.name + "' (" + c.settings + ")";
    expectFrameKeptTheRules(frame, what);
    for (int channel = 0; channel < 3; ++channel) {
      const std::vector<int> came = columnValues(frame.output(), channel);
      for (size_t row = 0; row < c.expected.size(); ++row)
        if (came[row] != c.expected[row])
          failCheck(what + ", " + (channel == 0 ? "red" : channel == 1 ? "green" : "blue") + " of row " +
                        std::to_string(row),
                    std::to_string(c.expected[row]) + " (all rows " + shownList(c.expected) + ")",
                    std::to_string(came[row]) + " (all rows " + shownList(came) + ")", c.hint);
    }
  }
}

void smallFrameCallOrder(CheckContext& context) {
  const FilterApi& api = context.filter();
  ScopedInstance instance(api);  // the defaults
  PlanarImage image(2, 6);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 2; ++x) image.red[image.index(x, y)] = static_cast<uint8_t>(10 * y + x);
  FrameHost frame(image);
  frame.recordTrace(true);
  frame.run(api, instance.get());

  std::vector<HostCall> expected;
  auto fetch = [&](int32_t row) {
    for (int32_t channel : {ChannelRed, ChannelGreen, ChannelBlue}) expected.push_back({HostCall::Fetch, channel, row, {}});
  };
  auto store = [&](int32_t row, uint8_t red0, uint8_t red1) {
    expected.push_back({HostCall::Store, 0, row, {red0, 0, 0}});
    expected.push_back({HostCall::Store, 1, row, {red1, 0, 0}});
  };
  fetch(0), store(0, 0, 0);
  fetch(1), store(1, 10, 11);
  fetch(2), store(2, 20, 21);
  fetch(3), store(3, 30, 31);
  fetch(2), fetch(3), store(3, 24, 25);  // line row 4: the above blend
  fetch(2), fetch(3), store(1, 24, 25);  // the below blend
  fetch(4), store(4, 30, 30);            // the band
  fetch(5), store(5, 50, 51);

  const std::vector<HostCall>& came = frame.trace();
  const char* hint = "per row fetch red, green, blue, then store column by column; at a line row: above blend, "
                     "below blend, then the band, each fetching its rows anew";
  for (size_t i = 0; i < std::max(came.size(), expected.size()); ++i) {
    const std::string want = i < expected.size() ? expected[i].describe() : "no further call";
    const std::string got = i < came.size() ? came[i].describe() : "no further call";
    if (want != got)
      failCheck("call " + std::to_string(i + 1) + " for the 2x6 frame with the defaults", want, got, hint);
  }
}

SceneRecord::Bytes recordOf(const std::string& text) { return SceneRecord(text).bytes(); }

// Texts save writes, after loading a record that sets the values.
void savedTexts(CheckContext& context) {
  const FilterApi& api = context.filter();
  {
    ScopedInstance fresh(api);
    const SceneRecord::Bytes saved = saveSettingsRecord(api, fresh.get());
    if (saved != recordOf(kDefaultSettingsText))
      failCheck("the record saved for a fresh instance", describeRecord(recordOf(kDefaultSettingsText)),
                describeRecord(saved), "the five values, single spaces between, then zero bytes");
  }
  struct SavedCase {
    const char* loaded;
    const char* saved;
  };
  const SavedCase cases[] = {
      {"6 1 2 0.5 0.25", "6 1 2 0.5 0.25"},
      {"12 0 3 0.876543219 0.00001", "12 0 3 0.876543 1e-005"},
      {"-2147483648 -2147483648 -2147483648 -1.234567e300 -1.234567e-300",
       "-2147483648 -2147483648 -2147483648 -1.23457e+300 -1.23457e-300"},
      {"4 3 1 1.0 0", "4 3 1 1 0"},
      {"4 3 1 0.0001 0", "4 3 1 0.0001 0"},
      {"4 3 1 100000.0 0", "4 3 1 100000 0"},
      {"4 3 1 1234567.0 0", "4 3 1 1.23457e+006 0"},
      {"4 3 1 1234565.0 0", "4 3 1 1.23457e+006 0"},
      {"4 3 1 999999.5 0", "4 3 1 1e+006 0"},
      {"4 3 1 -0.5 -0.0", "4 3 1 -0.5 0"},
      {"4 3 1 123456.5 0.000123456", "4 3 1 123457 0.000123456"},
  };
  for (const SavedCase& c : cases) {
    ScopedInstance instance(api);
    loadSettingsRecord(api, instance.get(), SceneRecord(std::string(c.loaded)));
    const SceneRecord::Bytes saved = saveSettingsRecord(api, instance.get());
    if (saved != recordOf(c.saved))
      failCheck(std::string("the record saved after loading ") + quoted(c.loaded), describeRecord(recordOf(c.saved)),
                describeRecord(saved),
                "integers in decimal; reals with six significant digits, halfway raised, exponent form "
                "below 1e-4 or from 1e6 with a sign and three exponent digits, trailing zeros dropped");
  }
}

// Records as a scene may hold them, and the settings each gives a fresh
// instance, shown through save.
void loadedTexts(CheckContext& context) {
  const FilterApi& api = context.filter();
  struct LoadedCase {
    std::string record;
    const char* saved;  // the whole text, or its beginning when prefixOnly
    bool prefixOnly;
  };
  const std::vector<LoadedCase> cases{
      {std::string(64, '\0'), "0 3 1 0.75 0", false},
      {std::string(64, ' '), "4 3 1 0.75 0", false},
      {"8", "8 0 1 0.75 0", false},
      {"8 2", "8 2 0 0.75 0", false},
      {"8 2 3", "8 2 3 0.75 0", false},
      {"8 2 3 0.5", "8 2 3 0.5 0", false},
      {"8 2 3 - 0.2", "8 2 3 0 0", false},
      {"x 2 3 0.5 0.2", "0 3 1 0.75 0", false},
      {"8,2,3,0.5,0.2", "8 2 3 0.5 0.2", false},
      {" 8  2 3 0.5 0.2", "8 2 3 0.5 0.2", false},
      {"010 0x2 3 5e-1 2E-1", "8 2 3 0.5 0.2", false},
      {"08 2 3 0.5 0.2", "0 2 3 0.5 0.2", false},
      {"8 2 3 1e 0.2", "8 2 3 1 0.2", false},
      {"\t8\n2\r3\v0.5\f0.2", "8 2 3 0.5 0.2", false},
      {"0X1f -0 +7 .5 5.", "31 0 7 0.5 5", false},
      {"017 9 3 0.5 0.2", "15 9 3 0.5 0.2", false},
      {"99999999999 -99999999999 -0x1F 1e999 -1e999", "2147483647 -2147483648 -31 ", true},
  };
  for (const LoadedCase& c : cases) {
    ScopedInstance instance(api);
    loadSettingsRecord(api, instance.get(), SceneRecord(c.record));
    const std::string saved = savedText(api, instance.get());
    const bool matches = c.prefixOnly ? saved.compare(0, std::strlen(c.saved), c.saved) == 0 : saved == c.saved;
    if (!matches)
      failCheck("a fresh instance after loading " + describeRecord(SceneRecord(c.record).bytes()) + ", saved",
                quoted(c.saved) + (c.prefixOnly ? " at the start" : ""), quoted(saved),
                "numbers are read one after another, one character skipped between; \"0x\" is hexadecimal, a "
                "leading 0 octal; a missing integer becomes 0, a missing real keeps its value");
  }
}

}  // namespace

std::vector<Check> knownAnswerChecks() {
  return {
      {"answers-ten-row-frames", "known-answers",
       "the documented ten-row frames for every softening mode, boost, thickness and step", tenRowFrames},
      {"answers-call-order", "known-answers", "the host calls for the documented 2x6 frame, in order",
       smallFrameCallOrder},
      {"answers-saved-texts", "known-answers", "the documented records and reals as save writes them", savedTexts},
      {"answers-loaded-texts", "known-answers", "the documented records, good and bad, as load reads them",
       loadedTexts},
  };
}
