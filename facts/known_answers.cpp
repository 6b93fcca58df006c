/*
 * Holds expected results as literal tables: filtered columns, the order of host calls, number and
 * record texts, loads, and panel conversations. Each table is a function-local static, built on
 * the first call and returned by const reference, so a caller may keep the reference while the
 * program runs. Settings texts list stepSize, softenMode, thickness, darkFactor and boostFactor in
 * that order, while the panel tables put the thickness before the step. Many cases carry a hint
 * that states the rule behind their numbers.
 */
#include "known_answers.h"

#include <abi/pixel_access.h>

namespace {

// Row n holds 100 + 10n, so the rows all differ and a blend that reads the wrong row shows up as a
// different number.
const std::vector<int> kTenRows{100, 110, 120, 130, 140, 150, 160, 170, 180, 190};

// row must be 0 to 9. The boost case uses it to set row 9 to 250, where a boost of 0.1 gives 275
// and so shows the clamp to 255.
std::vector<int> tenRowsWith(size_t row, int value) {
  std::vector<int> rows = kTenRows;
  rows[row] = value;
  return rows;
}

// In the ten rows, line row 4 holds 140: 140 x 0.75 is 105, and a boost of 0.1 adds trunc(10.5),
// giving 115.
const char* const kBands = "band rows are trunc(v x darkFactor); plain rows pass; every value then gets "
                           "v + trunc(v x boostFactor), clamped to 0..255";
const char* const kAbove = "the above blend of line row y stores row y-1 as (dark(in(y-1)) + in(y-1) + in(y-2)) / 3, "
                           "dark truncated before the sum";
// For line row 4 with step 4 and thickness 3, r is 3 and the value is (97 + 150 + 140) / 3 = 129.
// With thickness 1, r is 1 and the rows read are 3, 3 and 2, giving 115.
const char* const kBelow = "the below blend stores row r = y - step + thickness as "
                           "(dark(in(y-1)) + in(r+2) + in(r+1)) / 3";
// With thickness 3 both blends of line row 4 store row 3: first 115 from above, then 129 from
// below, so 129 is expected.
const char* const kBoth = "with both blends, above comes before below and the last store stands";
const char* const kNoSoftening = "a softenMode other than 1, 2, 3 softens nothing";

}  // namespace

const std::vector<KnownColumnFrame>& knownColumnFrames() {
  // A case gives its name, the settings, the input rows, the expected rows and the rule. In
  // thickness2_both, line row 8 stores row 6 as (127 + 180 + 170) / 3 = 159; using the darkened
  // 135 in place of 180 would give 144. In thickness6_step4 the band covers rows 0 to 5, so row 4
  // starts no new band although 4 divides it; rows 6 and 7 are plain and row 8 is the next line
  // row.
  static const std::vector<KnownColumnFrame> frames{
      {"none", "4 0 1 0.75 0", kTenRows, {75, 110, 120, 130, 105, 150, 160, 170, 135, 190}, kBands},
      {"above", "4 1 1 0.75 0", kTenRows, {75, 110, 120, 115, 105, 150, 160, 152, 135, 190}, kAbove},
      {"below", "4 2 1 0.75 0", kTenRows, {75, 115, 120, 130, 105, 152, 160, 170, 135, 190}, kBelow},
      {"both", "4 3 1 0.75 0", kTenRows, {75, 115, 120, 115, 105, 152, 160, 152, 135, 190}, kBoth},
      {"both_boost", "4 3 1 0.75 0.1", tenRowsWith(9, 250), {82, 126, 132, 126, 115, 167, 176, 167, 148, 255}, kBands},
      {"both_negative_boost", "4 3 1 0.75 -0.5", kTenRows, {38, 58, 60, 58, 53, 76, 80, 76, 68, 95},
       "trunc(-37.5) is -37: products are truncated toward zero"},
      {"thickness3_both", "4 3 3 0.75 0", kTenRows, {75, 82, 90, 129, 105, 112, 120, 165, 135, 142}, kBoth},
      {"thickness3_above", "4 1 3 0.75 0", kTenRows, {75, 82, 90, 115, 105, 112, 120, 152, 135, 142}, kAbove},
      {"thickness3_below", "4 2 3 0.75 0", kTenRows, {75, 82, 90, 129, 105, 112, 120, 165, 135, 142}, kBelow},
      {"thickness2_both", "4 3 2 0.75 0", kTenRows, {75, 82, 122, 115, 105, 112, 159, 152, 135, 142},
       "the below blend takes the line row's own input, undarkened"},
      {"step2_above", "2 1 1 0.75 0", kTenRows, {75, 110, 90, 115, 105, 134, 120, 152, 135, 190},
       "line row 2 makes no above blend: it is below 3"},
      {"dark099", "4 0 1 0.99 0", std::vector<int>(8, 100), {99, 100, 100, 100, 99, 100, 100, 100},
       "round 100 x 0.99 to a double (99.0) before truncating: no extended precision"},
      {"dark15_clamps", "4 0 1 1.5 0", std::vector<int>(5, 200), {255, 200, 200, 200, 255}, kBands},
      {"mode7_is_none", "4 7 1 0.75 0", kTenRows, {75, 110, 120, 130, 105, 150, 160, 170, 135, 190}, kNoSoftening},
      {"mode_minus1_is_none", "4 -1 1 0.75 0", kTenRows, {75, 110, 120, 130, 105, 150, 160, 170, 135, 190},
       kNoSoftening},
      {"thickness6_step4", "4 0 6 0.75 0", std::vector<int>(20, 100),
       {75, 75, 75, 75, 75, 75, 100, 100, 75, 75, 75, 75, 75, 75, 100, 100, 75, 75, 75, 75},
       "rows inside a band are never tested as line rows"},
  };
  return frames;
}

PlanarImage callOrderFrame() {
  // Red is 10 x row + column, so a stored value shows which pixel it came from: 31 is row 3,
  // column 1. Six rows are just enough for one line row after the first, with a plain row behind
  // it.
  PlanarImage image(2, 6);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 2; ++x) image.red[image.index(x, y)] = static_cast<uint8_t>(10 * y + x);
  return image;
}

// The sequence is written out by hand instead of being computed from a renderer, so that it can
// disagree with one. It has 10 row fetches of three calls and 8 row stores of two calls, 46 calls
// in all.
const std::vector<HostCall>& callOrderCalls() {
  static const std::vector<HostCall> calls = [] {
    std::vector<HostCall> expected;
    // A fetch names a channel in its second field and carries no values, whereas a store names a
    // column there and carries all three channels.
    auto fetch = [&](int32_t row) {
      for (int32_t channel : {ChannelRed, ChannelGreen, ChannelBlue})
        expected.push_back({HostCall::Fetch, channel, row, {}});
    };
    // Just the red values are parameters, because callOrderFrame sets no other channel and green
    // and blue are expected as 0.
    auto store = [&](int32_t row, uint8_t red0, uint8_t red1) {
      expected.push_back({HostCall::Store, 0, row, {red0, 0, 0}});
      expected.push_back({HostCall::Store, 1, row, {red1, 0, 0}});
    };
    fetch(0), store(0, 0, 0);  // row 0 is a band: 0 x 0.75
    fetch(1), store(1, 10, 11);
    fetch(2), store(2, 20, 21);
    fetch(3), store(3, 30, 31);
    // Column 0 gives (22 + 30 + 20) / 3 = 24 and column 1 gives (23 + 31 + 21) / 3 = 25. Rows 2
    // and 3 are fetched anew for each blend.
    fetch(2), fetch(3), store(3, 24, 25);  // line row 4: the above blend
    // Row 1 was already stored as 10 and 11; the below blend goes back and replaces it, which
    // makes the order of stores part of the result.
    fetch(2), fetch(3), store(1, 24, 25);  // the below blend
    // Red 40 and 41 both become 30, since 41 x 0.75 = 30.75 is cut off.
    fetch(4), store(4, 30, 30);            // the band
    fetch(5), store(5, 50, 51);
    return expected;
  }();
  return calls;
}

const char* const kCallOrderHint = "per row fetch red, green, blue, then store column by column; at a line row: above "
                                   "blend, below blend, then the band, each fetching its rows anew";

const std::vector<KnownRealText>& knownRealTexts() {
  // A case gives a number as written and the text expected for it: at most six significant digits,
  // no trailing zeros, and an exponent of at least three digits. Halfway cases round away from
  // zero, so 123456.5 gives 123457 where rounding to even would give 123456. 0.0001 is still
  // positional and 0.00001 is the first here to take an exponent. Negative zero loses its sign.
  static const std::vector<KnownRealText> reals{
      {"three_quarters", "0.75", "0.75"},
      {"one", "1.0", "1"},
      {"ten_thousandth", "0.0001", "0.0001"},
      {"hundred_thousandth", "0.00001", "1e-005"},
      {"hundred_thousand", "100000.0", "100000"},
      {"seven_digits", "1234567.0", "1.23457e+006"},
      {"seven_digits_halfway", "1234565.0", "1.23457e+006"},
      {"halfway_carrying_into_the_exponent", "999999.5", "1e+006"},
      {"nine_digits", "0.876543219", "0.876543"},
      {"negative_half", "-0.5", "-0.5"},
      {"negative_zero", "-0.0", "0"},
      {"positional_halfway", "123456.5", "123457"},
      {"positional_below_a_thousandth", "0.000123456", "0.000123456"},
  };
  return reals;
}

const std::vector<KnownRecord>& knownRecords() {
  // The second text goes in and the third is the record expected back. Saving is lossy:
  // 0.876543219 returns as 0.876543. The longest record has three integers of 11 characters, two
  // reals of 13 and four spaces, 63 characters in all.
  static const std::vector<KnownRecord> records{
      {"defaults", kDefaultSettingsText, "4 3 1 0.75 0"},
      {"quarter_boost", "6 1 2 0.5 0.25", "6 1 2 0.5 0.25"},
      {"six_digits_and_exponent", "12 0 3 0.876543219 0.00001", "12 0 3 0.876543 1e-005"},
      {"longest", "-2147483648 -2147483648 -2147483648 -1.234567e300 -1.234567e-300",
       "-2147483648 -2147483648 -2147483648 -1.23457e+300 -1.23457e-300"},
  };
  return records;
}

const std::vector<KnownLoad>& knownLoads() {
  // The five texts are the expected fields in record order, with nullptr where the case names no
  // value. When the text ends before an integer, that field is 0 and the later ones are nullptr:
  // "8 2" gives 8, 2, 0. When it ends before a real, that field is nullptr already, as in "8 2 3".
  // Integers follow the C prefixes, so 010 is 8 and 0x2 is 2, and they stop at the 32-bit limits,
  // while 1e999 is expected as an infinite real.
  static const std::vector<KnownLoad> loads{
      {"zero_bytes", "", {"0", nullptr, nullptr, nullptr, nullptr}},
      {"spaces", std::string(64, ' '), {nullptr, nullptr, nullptr, nullptr, nullptr}},
      {"one_integer", "8", {"8", "0", nullptr, nullptr, nullptr}},
      {"two_integers", "8 2", {"8", "2", "0", nullptr, nullptr}},
      {"three_integers", "8 2 3", {"8", "2", "3", nullptr, nullptr}},
      {"one_real", "8 2 3 0.5", {"8", "2", "3", "0.5", nullptr}},
      {"lone_sign", "8 2 3 - 0.2", {"8", "2", "3", "0", nullptr}},
      {"letter_first", "x 2 3 0.5 0.2", {"0", nullptr, nullptr, nullptr, nullptr}},
      {"commas", "8,2,3,0.5,0.2", {"8", "2", "3", "0.5", "0.2"}},
      {"extra_spaces", " 8  2 3 0.5 0.2", {"8", "2", "3", "0.5", "0.2"}},
      {"bases_and_exponents", "010 0x2 3 5e-1 2E-1", {"8", "2", "3", "0.5", "0.2"}},
      {"octal_eight", "08 2 3 0.5 0.2", {"0", "2", "3", "0.5", "0.2"}},
      {"marker_without_digits", "8 2 3 1e 0.2", {"8", "2", "3", "1", "0.2"}},
      {"out_of_range", "99999999999 -99999999999 -0x1F 1e999 -1e999",
       {"2147483647", "-2147483648", "-31", "1e+999", "-1e+999"}},
  };
  return loads;
}

const char* const kDarknessCappedMessage = "showInfo(Darken Amount can only, be a maximum of 100%)";
const char* const kThicknessHalvedMessage =
    "showWarning(Thickness exceeded or equalled step size., Thickness Value adjusted to half step size.)";
const char* const kNoPanelServiceMessage =
    "showError(Unable to activate globalLWPanelServices,    Please add plugin lwpanels.p)";

const std::vector<std::string>& panelCallsShowingTheDefaults() {
  // The controls are all added before the first value is set. The walk then starts at 0 and sets
  // each control right after nextControl returns it. The values are thickness 1, step 4, softening
  // 3, darkness 25, which is 100 - 0.75 x 100, and boost 0.
  static const std::vector<std::string> calls{
      "createPanel(Qel Stripewash Filter, 0)",
      "addControl(NumControl, 2, Line Thickness:)",
      "addControl(NumControl, 2, Line Steps:)",
      "addControl(ChoiceControl, 9 [(None)|Above|Below|Both] 0, Soften Line:)",
      "addControl(FloatControl, 3, Darkness of lines %:)",
      "addControl(FloatControl, 3, Boost brightness  %:)",
      "nextControl(0) -> 1",
      "setValue(1, 4, int 1)",
      "nextControl(1) -> 2",
      "setValue(2, 4, int 4)",
      "nextControl(2) -> 3",
      "setValue(3, 4, int 3)",
      "nextControl(3) -> 4",
      "setValue(4, 4, real 25)",
      "nextControl(4) -> 5",
      "setValue(5, 4, real 0)",
  };
  return calls;
}

const std::vector<std::string>& panelCallsAfterCancel() {
  // No getValue appears after a result of 0, so nothing typed into the panel can reach the
  // settings; the panel is still destroyed.
  static const std::vector<std::string> calls{"openPanel(3) -> 0", "destroyPanel"};
  return calls;
}

const std::vector<std::string>& panelCallsAfterAcceptingTheDefaults() {
  // The walk starts again from 0 and reads the controls in the order they were set. destroyPanel
  // has to come last, after the final getValue.
  static const std::vector<std::string> calls{
      "openPanel(3) -> 1",         "nextControl(0) -> 1", "getValue(1, 4) -> int 1",    "nextControl(1) -> 2",
      "getValue(2, 4) -> int 4",   "nextControl(2) -> 3", "getValue(3, 4) -> int 3",    "nextControl(3) -> 4",
      "getValue(4, 4) -> real 25", "nextControl(4) -> 5", "getValue(5, 4) -> real 0",   "destroyPanel",
  };
  return calls;
}

const char* const kPanelCallHint = "title \"Qel Stripewash Filter\", five controls in order with their exact labels, "
                                   "the values set walking nextControl from null, openPanel with 3";

const std::vector<KnownShownPanel>& knownShownPanels() {
  // After the settings text come the values shown, in panel order: thickness, step, softening,
  // darkness, boost. The record "10 2 3 0.5 0.25" therefore shows as 3, 10, 2, 50, 25. Values
  // outside the usual range are expected unchanged, and a darkFactor of 1.5 shows as a darkness of
  // -50.
  static const std::vector<KnownShownPanel> panels{
      {"defaults", kDefaultSettingsText, 1, 4, 3, 25.0, 0.0},
      {"eighth_boost", "4 3 1 0.75 0.125", 1, 4, 3, 25.0, 12.5},
      {"edited", "10 2 3 0.5 0.25", 3, 10, 2, 50.0, 25.0},
      {"darkness40_boost20", "9 1 5 0.6 0.2", 5, 9, 1, 40.0, 20.0},
      {"black_bands", "4 0 1 0 0", 1, 4, 0, 100.0, 0.0},
      {"dark_factor_above_one", "4 0 1 1.5 -0.3", 1, 4, 0, -50.0, -30.0},
      {"brightened_bands_and_darkened_rows", "4 2 1 1.5 -0.5", 1, 4, 2, -50.0, -50.0},
      {"out_of_range_integers", "-7 9 123456 0 1", 123456, -7, 9, 100.0, 100.0},
      // The product first, then the difference: (1 - 0.34) x 100 would show
      // 65.99999999999999.
      {"dark_factor_0_34", "4 3 1 0.34 0", 1, 4, 3, 66.0, 0.0},
      // The product, not a division by 0.01, which would show 55.
      {"boost_0_55", "4 3 1 0.75 0.55", 1, 4, 3, 25.0, 55.00000000000001},
  };
  return panels;
}

namespace {

const char* const kStoredHint = "darkFactor is (100 - d) x 0.01, boostFactor b x 0.01, softenMode the chosen position";
const char* const kRulesHint = "darkness above 100 is capped with the info message; a thickness not below the step "
                               "becomes half the step, toward zero, with the warning; the info comes first";

// The accepted-panel cases name the control they change by its label, so these must be the very
// labels the panel is built with.
const char* const kThickness = kPanelLabels[kThicknessControl];
const char* const kSteps = kPanelLabels[kStepsControl];
const char* const kSoften = kPanelLabels[kSoftenControl];
const char* const kDarkness = kPanelLabels[kDarknessControl];
const char* const kBoost = kPanelLabels[kBoostControl];

}  // namespace

const std::vector<KnownAcceptedPanel>& knownAcceptedPanels() {
  const std::vector<std::string> none;
  const std::vector<std::string> capped{kDarknessCappedMessage};
  const std::vector<std::string> halved{kThicknessHalvedMessage};
  // A case gives the controls changed, a softening chosen by label or nullptr, the record
  // expected, the messages, an optional input column with its result, and the hint. Controls not
  // listed keep their defaults. In both_rules, darkness 150 is capped to 100 and gives darkFactor
  // 0, and thickness 6 against step 4 becomes 2. Halving is toward zero, so step 9 gives 4 and
  // step -3 gives -1.
  static const std::vector<KnownAcceptedPanel> panels{
      {"defaults_unchanged", {}, nullptr, "4 3 1 0.75 0", none, {}, {}, kStoredHint},
      {"darkness40", {{kDarkness, 40.0}}, nullptr, "4 3 1 0.6 0", none, {}, {}, kStoredHint},
      {"darkness0", {{kDarkness, 0.0}}, nullptr, "4 3 1 1 0", none, {}, {}, kStoredHint},
      {"darkness100", {{kDarkness, 100.0}}, nullptr, "4 3 1 0 0", none, {}, {},
       "a darkness of exactly 100 passes the rule without a message"},
      {"darkness100_5_capped", {{kDarkness, 100.5}}, nullptr, "4 3 1 0 0", capped, {}, {}, kRulesHint},
      {"darkness150_capped", {{kDarkness, 150.0}}, nullptr, "4 3 1 0 0", capped, {}, {}, kRulesHint},
      {"negative_darkness", {{kDarkness, -50.0}}, nullptr, "4 3 1 1.5 0", none, {}, {},
       "a negative darkness is stored as it converts: a darkFactor above 1"},
      // The difference first, then the product with 0.01: the last bit shows
      // the order.
      {"darkness_difference_then_product", {{kDarkness, 0.8}}, nullptr, "4 3 1 0.9920000000000001 0", none, {}, {},
       kStoredHint},
      {"darkness12_345", {{kDarkness, 12.345}}, nullptr, "4 3 1 0.87655 0", none, {}, {}, kStoredHint},
      // (100 - 30) x 0.01 is 0.7000000000000001, so a band over 90 is 63;
      // (100 - 30) / 100 would give 0.7 and 62.
      {"darkness30", {{kDarkness, 30.0}}, nullptr, "4 3 1 0.7000000000000001 0", none, {90, 90}, {63, 90},
       "darkFactor is (100 - d) x 0.01, the difference first, then the product with the double nearest 0.01"},
      {"boost20", {{kBoost, 20.0}}, nullptr, "4 3 1 0.75 0.2", none, {}, {}, kStoredHint},
      {"negative_boost", {{kBoost, -30.0}}, nullptr, "4 3 1 0.75 -0.3", none, {}, {}, kStoredHint},
      // 35 x 0.01 is 0.35000000000000003: a plain row of 180 becomes 243;
      // 35 / 100 would give 0.35 and 242.
      {"boost35", {{kBoost, 35.0}}, nullptr, "4 3 1 0.75 0.35000000000000003", none, {180, 180}, {182, 243},
       "boostFactor is b x 0.01, a product with the double nearest 0.01, not a division by 100"},
      {"thickness_below_step", {{kThickness, 3}, {kSteps, 4}}, nullptr, "4 3 3 0.75 0", none, {}, {}, kRulesHint},
      {"thickness_equal_to_step", {{kThickness, 4}, {kSteps, 4}}, nullptr, "4 3 2 0.75 0", halved, {}, {}, kRulesHint},
      {"thickness_above_step", {{kThickness, 9}, {kSteps, 5}}, nullptr, "5 3 2 0.75 0", halved, {}, {}, kRulesHint},
      {"step9_halves_to_4", {{kThickness, 12}, {kSteps, 9}}, nullptr, "9 3 4 0.75 0", halved, {}, {}, kRulesHint},
      {"thickness1_step9", {{kSteps, 9}}, nullptr, "9 3 1 0.75 0", none, {}, {}, kRulesHint},
      {"step1_halves_to_zero", {{kThickness, 1}, {kSteps, 1}}, nullptr, "1 3 0 0.75 0", halved, {}, {}, kRulesHint},
      {"negative_step", {{kThickness, -3}, {kSteps, -3}}, nullptr, "-3 3 -1 0.75 0", halved, {}, {},
       "the thickness rule compares signed values and halves toward zero"},
      {"thickness_below_negative_step", {{kThickness, -5}, {kSteps, -4}}, nullptr, "-4 3 -5 0.75 0", none, {}, {},
       "the thickness rule compares signed values"},
      {"step0_halves_to_zero", {{kThickness, 0}, {kSteps, 0}}, nullptr, "0 3 0 0.75 0", halved, {}, {}, kRulesHint},
      {"step2_halves_to_1", {{kThickness, 5}, {kSteps, 2}}, nullptr, "2 3 1 0.75 0", halved, {}, {}, kRulesHint},
      {"step_at_integer_ends", {{kThickness, 2147483647.0}, {kSteps, -2147483648.0}}, nullptr,
       "-2147483648 3 -1073741824 0.75 0", halved, {}, {}, "the thickness rule compares signed 32-bit values"},
      {"choosing_above", {}, "Above", "4 1 1 0.75 0", none, {}, {}, kStoredHint},
      {"choosing_none", {}, "(None)", "4 0 1 0.75 0", none, {}, {}, kStoredHint},
      {"soften_as_read", {{kSoften, 7}}, nullptr, "4 7 1 0.75 0", none, {}, {},
       "softenMode is stored as the control returns it"},
      {"both_rules", {{kThickness, 6}, {kSteps, 4}, {kDarkness, 150.0}}, nullptr, "4 3 2 0 0",
       {kDarknessCappedMessage, kThicknessHalvedMessage}, {}, {}, kRulesHint},
  };
  return panels;
}

const std::vector<KnownColumnFrame>& promisedColumnFrames() {
  const char* const plain = "a stepSize or thickness below 1 gives plain rows, boosted only";
  const char* const skipped = "a blend with no plain row before it in the frame, or one that would need a row past "
                              "the last, is skipped";
  const char* const limited = "a product beyond the 32-bit range is limited to it before it is added, then clamped";
  // These cases cover settings and frame edges outside the ordinary pattern. With nine rows and
  // thickness 3, line row 8 would store row 7 from rows 7, 9 and 8; row 9 does not exist, so row 7
  // keeps 170. With step 1 every row is a band, so the expected rows are the darkened ones alone.
  // An infinite factor takes a positive input to 255, but an input of 0 stays 0, although 0 times
  // infinity is not a number.
  static const std::vector<KnownColumnFrame> frames{
      {"step0_plain", "0 3 1 0.75 0.1", kTenRows, {110, 121, 132, 143, 154, 165, 176, 187, 198, 209}, plain},
      {"step_negative_plain", "-4 3 1 0.75 0", kTenRows, kTenRows, plain},
      {"thickness0_plain", "4 3 0 0.75 0", kTenRows, kTenRows, plain},
      {"thickness_negative_plain", "4 3 -2 0.75 0", kTenRows, kTenRows, plain},
      // The last row is a line row whose below blend would need row 9.
      {"below_blend_past_last_row", "4 2 3 0.75 0", {100, 110, 120, 130, 140, 150, 160, 170, 180},
       {75, 82, 90, 129, 105, 112, 120, 170, 135}, skipped},
      // A band as thick as the step: no plain row before the first blend.
      {"step1_both", "1 3 1 0.75 0", kTenRows, {75, 82, 90, 97, 105, 112, 120, 127, 135, 142}, skipped},
      {"thickness_equals_step", "3 3 3 0.75 0", kTenRows, {75, 82, 90, 97, 105, 112, 120, 127, 135, 142}, skipped},
      {"dark_huge", "4 0 1 1e+012 0", {100, 100, 100, 100, 0}, {255, 100, 100, 100, 0}, limited},
      {"dark_huge_negative", "4 0 1 -1e+012 0", {100, 100, 100, 100, 100}, {0, 100, 100, 100, 0}, limited},
      {"dark_infinite_both", "4 3 1 1e+999 0", kTenRows, {255, 255, 120, 255, 255, 255, 160, 255, 255, 190}, limited},
      {"boost_infinite", "4 0 1 0 1e+999", {0, 1, 2, 3, 4}, {0, 255, 255, 255, 0}, limited},
      {"boost_negative_infinite", "4 0 1 1 -1e+999", {5, 0, 200, 9}, {0, 0, 0, 0}, limited},
  };
  return frames;
}

const std::vector<KnownShortRead>& promisedShortReads() {
  // The number is how many bytes arrive, and the texts are the fields expected from them. They fit
  // a record that begins "99 2 3 0.5 0.2": one byte cuts 99 down to 9, nine bytes end at "0." and
  // give 0, and eleven complete the 0.5 but leave the boost without a value.
  static const std::vector<KnownShortRead> reads{
      {0, {"0", nullptr, nullptr, nullptr, nullptr}},
      {1, {"9", "0", nullptr, nullptr, nullptr}},
      {2, {"99", "0", nullptr, nullptr, nullptr}},
      {4, {"99", "2", "0", nullptr, nullptr}},
      {9, {"99", "2", "3", "0", nullptr}},
      {11, {"99", "2", "3", "0.5", nullptr}},
      {63, {"99", "2", "3", "0.5", "0.2"}},
  };
  return reads;
}
