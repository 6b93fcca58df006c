// The settings record: save and load through the module's table, with the
// host's contexts, as a host calls them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include <facts/known_answers.h>
#include <tests/support/case_name.h>
#include <tests/support/module_under_test.h>
#include <hostkit/scene_record.h>
#include <tests/support/settings_access.h>
#include <tests/support/settings_expect.h>
#include "settings_text_reference.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kTiniest = std::numeric_limits<double>::denorm_min();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

// A new instance for each call, so no settings carry over from an earlier save. The bytes come
// back by value and outlive the instance.
SceneRecord::Bytes savedRecord(const Settings& settings) {
  ScopedInstance instance(filterApi());
  configure(instance.get(), settings);
  return saveSettingsRecord(filterApi(), instance.get());
}

// text from the first byte, then nothing but zero bytes.
void expectRecordHolds(const SceneRecord::Bytes& record, const std::string& text) {
  EXPECT_EQ(SceneRecord(record).text(), text);
  // The record built from the text alone supplies the expected padding, so a stray byte anywhere
  // behind the text fails here although the text compares equal.
  EXPECT_EQ(record, SceneRecord(text).bytes()) << "bytes after the text are not all zero";
}

// Bytes outside 32 to 126 become \x and two hex digits: a tab shows as \x09, 0xa0 as \xa0. Test
// records hold zero bytes and control characters that would garble a failure message.
std::string printable(const std::string& text) {
  std::string shown;
  // Unsigned, because a byte such as 0xa0 would be negative in a signed char and c >> 4 would then
  // index before the hex table.
  for (unsigned char c : text) {
    if (c >= 32 && c < 127) {
      shown += static_cast<char>(c);
    } else {
      const char* hex = "0123456789abcdef";
      shown += std::string("\\x") + hex[c >> 4] + hex[c & 15];
    }
  }
  return shown;
}

// ---- Reals as save writes them

struct RealCase {
  const char* name;
  double value;
  const char* text;
};

// GoogleTest finds PrintTo by the argument's type. Without it, a failure would show the struct as
// raw bytes.
void PrintTo(const RealCase& c, std::ostream* out) { *out << c.name; }

class RealText : public testing::TestWithParam<RealCase> {};

// Both reals go through the same cases, once in each position. The second check keeps 0.75 in
// front, so the value under test also stands last, with the zero bytes right behind it.
TEST_P(RealText, IsWrittenInEitherFactor) {
  const RealCase& c = GetParam();
  expectRecordHolds(savedRecord({4, 3, 1, c.value, 0.0}), std::string("4 3 1 ") + c.text + " 0");
  expectRecordHolds(savedRecord({4, 3, 1, 0.75, c.value}), std::string("4 3 1 0.75 ") + c.text);
}

// The cases keep the name and text as pointers into the known answers, so those strings must live
// until the tests have run. Only the value is converted here.
std::vector<RealCase> documentedReals() {
  std::vector<RealCase> cases;
  for (const KnownRealText& real : knownRealTexts())
    cases.push_back({real.name, std::strtod(real.value, nullptr), real.written});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, RealText, testing::ValuesIn(documentedReals()), caseName<RealCase>);

// Exactly halfway at the seventh digit: raised, also where rounding to even
// would keep the sixth digit.
INSTANTIATE_TEST_SUITE_P(
    Halfway, RealText,
    testing::Values(RealCase{"negative", -1234565.0, "-1.23457e+006"},
                    RealCase{"after_zeros", 1000005.0, "1.00001e+006"},
                    RealCase{"even_sixth_digit", 1000025.0, "1.00003e+006"},
                    RealCase{"five_zeros_then_half", 100000.5, "100001"},
                    RealCase{"binary_fraction", 0.0009765625, "0.000976563"},
                    RealCase{"just_below", 0x1.2d684ffffffffp+20, "1.23456e+006"},
                    RealCase{"just_above", 0x1.2d68500000001p+20, "1.23457e+006"},
                    // Exactly 1.00000499999999995007795...e-10: the eighteenth
                    // digit raises the seventeenth to a halfway seventh.
                    RealCase{"raised_to_halfway_by_the_eighteenth_digit", 0x1.b7ce8dbaf8d2ep-34, "1.00001e-010"},
                    RealCase{"raised_to_halfway_negative", -0x1.b7ce8dbaf8d2ep-34, "-1.00001e-010"}),
    caseName<RealCase>);

// Notation is chosen after rounding to six digits. 0.00009999995 is 9.999995e-5, rounds up to 1e-4
// and is written positionally, while 0.0000999995 already has six digits, stays at 1e-5 scale and
// gets an exponent. At the other end 999999.4 rounds down and stays positional, and 1e6 is the
// first power of ten with an exponent.
INSTANTIATE_TEST_SUITE_P(
    Edges, RealText,
    testing::Values(RealCase{"zero", 0.0, "0"},
                    RealCase{"rounded_up_into_positional", 0.00009999995, "0.0001"},
                    RealCase{"smallest_exponent_notation", 0.0000999995, "9.99995e-005"},
                    RealCase{"longest_positional", 0.000123456789, "0.000123457"},
                    RealCase{"largest_positional", 999999.4, "999999"}, RealCase{"million", 1e6, "1e+006"},
                    RealCase{"rounded_up_to_one", 0.9999995, "1"}, RealCase{"hundredth_power", 1e100, "1e+100"},
                    RealCase{"tiny", 1e-300, "1e-300"}, RealCase{"largest", std::numeric_limits<double>::max(), "1.79769e+308"},
                    RealCase{"smallest_subnormal", kTiniest, "4.94066e-324"}),
    caseName<RealCase>);

// Infinities as a text that reads back as the same infinity; NaN as 0, which
// is how the renderer treats a NaN product.
INSTANTIATE_TEST_SUITE_P(
    NotFinite, RealText,
    testing::Values(RealCase{"positive_infinity", kInf, "1e+999"}, RealCase{"negative_infinity", -kInf, "-1e+999"},
                    RealCase{"nan", kNaN, "0"}, RealCase{"negative_nan", -kNaN, "0"}),
    caseName<RealCase>);

// ---- Whole records

struct RecordCase {
  const char* name;
  Settings settings;
  const char* text;
};

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

class WholeRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(WholeRecord, IsTheTextThenZeroBytes) {
  expectRecordHolds(savedRecord(GetParam().settings), GetParam().text);
}

// Settings come from the known answer's own text form, and the expected record is its saved text,
// so a new documented record needs no change here.
std::vector<RecordCase> documentedRecords() {
  std::vector<RecordCase> cases;
  for (const KnownRecord& record : knownRecords())
    cases.push_back({record.name, settingsOfText(record.settings), record.saved});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, WholeRecord, testing::ValuesIn(documentedRecords()), caseName<RecordCase>);

INSTANTIATE_TEST_SUITE_P(
    Edges, WholeRecord,
    testing::Values(RecordCase{"largest_integers", {kInt32Max, kInt32Max, kInt32Max, 1.0, 1.0},
                               "2147483647 2147483647 2147483647 1 1"},
                    RecordCase{"infinities", {2, 0, 1, kInf, -kInf}, "2 0 1 1e+999 -1e+999"}),
    caseName<RecordCase>);

// Three integers of 11 characters, two reals of 13 such as -1.23457e+300, and four spaces make 33
// + 26 + 4 = 63. The text therefore ends at index 62, and one byte is left for the zero.
TEST(SettingsRecord, LongestTextEndsInAZeroByte) {
  const SceneRecord::Bytes record = savedRecord({kInt32Min, kInt32Min, kInt32Min, -1.234567e300, -1.234567e-300});
  EXPECT_NE(record[62], '\0');
  EXPECT_EQ(record[63], '\0');
}

// ---- The host calls

TEST(SettingsRecord, SaveWritesOnceWithLength64AndReturns0) {
  // Nothing is configured, so the text expected at the end also pins the values a new instance
  // starts with.
  ScopedInstance instance(filterApi());
  SceneRecord record;
  EXPECT_EQ(filterApi().save(instance.get(), record.saveContext()), 0);
  EXPECT_EQ(record.writeCalls(), 1);
  EXPECT_EQ(record.readCalls(), 0);
  EXPECT_EQ(record.lastLength(), 64);
  expectRecordHolds(record.bytes(), "4 3 1 0.75 0");
}

TEST(SettingsRecord, LoadReadsOnceWithLength64AndReturns0) {
  ScopedInstance instance(filterApi());
  // Every value differs from a new instance's 4 3 1 0.75 0, so a load that reads the record but
  // stores nothing fails.
  SceneRecord record("6 1 2 0.5 0.25");
  EXPECT_EQ(filterApi().load(instance.get(), record.loadContext()), 0);
  EXPECT_EQ(record.readCalls(), 1);
  EXPECT_EQ(record.writeCalls(), 0);
  EXPECT_EQ(record.lastLength(), 64);
  expectSameSettings(settingsOf(instance.get()), {6, 1, 2, 0.5, 0.25});
}

// What read and write are handed, taken during the call.
struct HandedOver {
  void* privateData = nullptr;
  int32_t length = 0;
};
// Global because the callbacks are plain functions, and the private data pointer, the usual way to
// reach state, is itself what the test checks.
HandedOver handedOver;

// Claims a full delivery without touching the buffer. That is enough here, since the test looks at
// the arguments and not at the loaded settings.
int32_t noteRead(void* privateData, char*, int32_t length) {
  handedOver = {privateData, length};
  return length;
}

int32_t noteWrite(void* privateData, const char*, int32_t length) {
  handedOver = {privateData, length};
  return length;
}

TEST(SettingsRecord, ReadAndWriteGetTheHostsPrivateDataWord) {
  ScopedInstance instance(filterApi());
  int hostsOwn = 0;
  // The first word differs from the address of hostsOwn, so handing the callback the wrong member
  // of the context shows up in the comparison.
  const LoadContext load{0xdeadbeefu, &hostsOwn, noteRead};
  handedOver = {};
  EXPECT_EQ(filterApi().load(instance.get(), load), 0);
  EXPECT_EQ(handedOver.privateData, &hostsOwn);
  EXPECT_EQ(handedOver.length, 64);

  const SaveContext save{0xdeadbeefu, &hostsOwn, noteWrite};
  // Cleared again because load and save are expected to note the same pointer and length. Without
  // this, a save that never calls write would pass on what the load left behind.
  handedOver = {};
  EXPECT_EQ(filterApi().save(instance.get(), save), 0);
  EXPECT_EQ(handedOver.privateData, &hostsOwn);
  EXPECT_EQ(handedOver.length, 64);
}

// ---- Loading text

// An instance's values before each load: none of them is a value a case
// below sets, so an unchanged field shows.
const Settings kBefore{77, 66, 55, 0.125, -0.375};

struct LoadCase {
  const char* name;
  // A std::string and not a C string, because some cases have zero bytes in the middle of the
  // text.
  std::string text;  // then zero bytes to the record's end
  Settings loaded;
};

void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class LoadText : public testing::TestWithParam<LoadCase> {};

// The instance starts from kBefore, so the comparison covers two things at once: fields the text
// sets, and fields that must keep their old value when the parse stops early.
TEST_P(LoadText, SetsTheFieldsItReads) {
  ScopedInstance instance(filterApi());
  configure(instance.get(), kBefore);
  SCOPED_TRACE("record \"" + printable(GetParam().text) + "\"");
  loadSettingsRecord(filterApi(), instance.get(), SceneRecord(GetParam().text));
  expectSameSettings(settingsOf(instance.get()), GetParam().loaded);
}

// Names for the values a load leaves alone, so a row shows which fields were not reached. They are
// read from kBefore and must stay below it, since constants in one file are initialised in order
// of definition.
const int32_t kSoften = kBefore.softenMode;
const int32_t kThick = kBefore.thickness;
const double kDark = kBefore.darkFactor;
const double kBoost = kBefore.boostFactor;

// The known answer lists only the fields a record sets; the others are filled from kBefore, the
// same start the test configures.
std::vector<LoadCase> documentedLoads() {
  std::vector<LoadCase> cases;
  for (const KnownLoad& load : knownLoads()) cases.push_back({load.name, load.record, withLoadedFields(kBefore, load.fields)});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, LoadText, testing::ValuesIn(documentedLoads()), caseName<LoadCase>);

// Values past either end are clamped, so 2147483648 loads as 2147483647. A leading 0 means octal:
// 0777 is 7 x 64 + 7 x 8 + 7 = 511. A sign or 0x without a digit stores 0 and ends the load,
// leaving the later fields alone. In the fifteen-character rows, -0x000000000001F gives up its F
// as the separator and reads as -1.
INSTANTIATE_TEST_SUITE_P(
    Integers, LoadText,
    testing::Values(
        LoadCase{"signs", "+12 -3 +0 1 1", {12, -3, 0, 1.0, 1.0}},
        LoadCase{"range_ends", "2147483647 -2147483648 2147483648 1 1", {kInt32Max, kInt32Min, kInt32Max, 1.0, 1.0}},
        LoadCase{"one_inside_the_ends", "-2147483647 -2147483649 2147483646 1 1",
                 {kInt32Min + 1, kInt32Min, kInt32Max - 1, 1.0, 1.0}},
        LoadCase{"hexadecimal_cases", "0XfF 0xAb -0x80000000 1 1", {255, 171, kInt32Min, 1.0, 1.0}},
        LoadCase{"octal", "0777 -017 0 1 1", {511, -15, 0, 1.0, 1.0}},
        LoadCase{"prefix_without_hex_digit", "0x 2 3 0.5 0.2", {0, kSoften, kThick, kDark, kBoost}},
        LoadCase{"prefix_then_letter", "0xg 2 3 0.5 0.2", {0, kSoften, kThick, kDark, kBoost}},
        LoadCase{"lone_sign", "- 2 3 0.5 0.2", {0, kSoften, kThick, kDark, kBoost}},
        // Fifteen characters at most: the sixteenth is then the separator.
        LoadCase{"fifteen_octal_characters", "0000000000000012 2 3 0.5 0.2", {1, 2, 3, 0.5, 0.2}},
        LoadCase{"fifteen_with_sign_and_prefix", "-0x000000000001F 2 3 0.5 0.2", {-1, 2, 3, 0.5, 0.2}},
        LoadCase{"fifteen_decimal_digits", "1234567890123456 2 3 0.5 0.2", {kInt32Max, 2, 3, 0.5, 0.2}}),
    caseName<LoadCase>);

// A character that cannot continue a real serves as the separator: 1.5.5 reads as 1.5, drops the
// second point and reads 5. A start such as e5 or a lone point stores 0 and ends the load, whereas
// x leaves the field unchanged. The smallest double is about 4.94e-324 and half of it about
// 2.47e-324, so 3e-324 rounds up to it and 2e-324 down to 0. Twenty-eight digits end the load
// after the first real, but twenty-seven and a bare marker do not.
INSTANTIATE_TEST_SUITE_P(
    Reals, LoadText,
    testing::Values(
        LoadCase{"points_alone_at_either_end", "1 1 1 .5 5.", {1, 1, 1, 0.5, 5.0}},
        LoadCase{"signs", "1 1 1 +2.5 -0.25", {1, 1, 1, 2.5, -0.25}},
        LoadCase{"second_point_separates", "1 1 1 1.5.5 0.2", {1, 1, 1, 1.5, 5.0}},
        LoadCase{"point_after_the_marker_separates", "1 1 1 2e+0.5 0.2", {1, 1, 1, 2.0, 5.0}},
        LoadCase{"several_signs_after_the_marker", "1 1 1 2e+-3 0.5", {1, 1, 1, 2.0, 0.5}},
        LoadCase{"sign_after_a_bare_marker_separates", "1 1 1 2e+ 0.5", {1, 1, 1, 2.0, 0.5}},
        // Only the sign goes back, and separates: "x0.5" then reads as nothing.
        LoadCase{"only_the_last_sign_goes_back", "1 1 1 2e-x0.5", {1, 1, 1, 2.0, kBoost}},
        LoadCase{"marker_without_mantissa_digit", "1 1 1 e5 0.5", {1, 1, 1, 0.0, kBoost}},
        LoadCase{"point_alone", "1 1 1 . 0.5", {1, 1, 1, 0.0, kBoost}},
        LoadCase{"letter_instead_of_real", "1 1 1 x 0.5", {1, 1, 1, kDark, kBoost}},
        LoadCase{"long_exponent", "1 1 1 1e0000000000000000000002 0.5", {1, 1, 1, 100.0, 0.5}},
        LoadCase{"below_every_double", "1 1 1 1e-999 -1e-999", {1, 1, 1, 0.0, 0.0}},
        LoadCase{"just_above_half_the_smallest", "1 1 1 3e-324 2e-324", {1, 1, 1, kTiniest, 0.0}},
        LoadCase{"beyond_the_largest", "1 1 1 1e308 2e308", {1, 1, 1, 1e308, kInf}},
        // 28 characters at most; 28 taken stop the parse.
        LoadCase{"twenty_eight_digits", "1 1 1 1000000000000000000000000000 0.5", {1, 1, 1, 1e27, kBoost}},
        LoadCase{"twenty_nine_digits", "1 1 1 10000000000000000000000000009 0.5", {1, 1, 1, 1e27, kBoost}},
        LoadCase{"twenty_seven_digits_and_a_marker", "1 1 1 100000000000000000000000000e 0.5",
                 {1, 1, 1, 1e26, 0.5}}),
    caseName<LoadCase>);

std::string spaces(size_t count) { return std::string(count, ' '); }

// Strings with zero bytes need an explicit length, and the literals are split because \0 or \xa0
// directly before a digit would absorb it into the escape. The padded rows fill all 64 bytes: 9 +
// 51 + 4 in the first. With 64 ones, each integer takes fifteen and loses one as separator, 3 x 16
// = 48, which leaves sixteen for the first real and nothing for the second.
INSTANTIATE_TEST_SUITE_P(
    Characters, LoadText,
    testing::Values(
        LoadCase{"every_whitespace_before_a_number", " \t\n\v\f\r8 2 3 0.5 0.2", {8, 2, 3, 0.5, 0.2}},
        LoadCase{"any_character_separates", "8\t2x3\n0.5;0.2", {8, 2, 3, 0.5, 0.2}},
        LoadCase{"zero_byte_separates", std::string("8\0" "2\0" "3\0" "0.5\0" "0.2", 13), {8, 2, 3, 0.5, 0.2}},
        LoadCase{"zero_byte_is_not_whitespace", std::string("8 \0 2 3 0.5 0.2", 15), {8, 0, kThick, kDark, kBoost}},
        LoadCase{"no_break_space_is_not_whitespace", "\xa0" "8 2 3 0.5 0.2", {0, kSoften, kThick, kDark, kBoost}},
        // The record's last byte is its end: nothing past it is read.
        LoadCase{"last_byte_read", "1 1 1 0.5" + spaces(51) + "0.25", {1, 1, 1, 0.5, 0.25}},
        LoadCase{"integer_in_the_last_byte", spaces(63) + "7", {7, kSoften, kThick, kDark, kBoost}},
        LoadCase{"bare_marker_in_the_last_byte", "1 1 1 0.5" + spaces(53) + "2e", {1, 1, 1, 0.5, 2.0}},
        LoadCase{"whitespace_to_the_end", "1 1 1" + spaces(59), {1, 1, 1, kDark, kBoost}},
        LoadCase{"digits_to_the_end", std::string(64, '1'), {kInt32Max, kInt32Max, kInt32Max, 1.11111e15, kBoost}}),
    caseName<LoadCase>);

// ---- A host that delivers fewer bytes than asked

struct ShortReadCase {
  // How many bytes the host hands over when asked for the whole record.
  int32_t delivered;
  Settings loaded;
};

void PrintTo(const ShortReadCase& c, std::ostream* out) { *out << c.delivered << " bytes delivered"; }

class ShortRead : public testing::TestWithParam<ShortReadCase> {};

// The instance under test is configured first and the full record then goes into a separate
// instance, so the settings compared at the end can only come from kBefore or the short read.
TEST_P(ShortRead, ParsesTheRestAsZeroBytes) {
  ScopedInstance instance(filterApi());
  configure(instance.get(), kBefore);
  {
    // A full record just before, which would show through in any byte of
    // the buffer that the short read left unset.
    ScopedInstance other(filterApi());
    loadSettingsRecord(filterApi(), other.get(), SceneRecord("11 22 33 0.5 0.25"));
  }
  SceneRecord record(kShortReadRecord);
  // Must precede the load, which is when the host's read is called.
  record.deliverOnly(GetParam().delivered);
  loadSettingsRecord(filterApi(), instance.get(), record);
  expectSameSettings(settingsOf(instance.get()), GetParam().loaded);
}

// Fields that the delivered bytes do not reach are expected to keep their kBefore values, as in
// the full-length loads.
std::vector<ShortReadCase> promisedDeliveries() {
  std::vector<ShortReadCase> cases;
  for (const KnownShortRead& read : promisedShortReads())
    cases.push_back({read.delivered, withLoadedFields(kBefore, read.fields)});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Deliveries, ShortRead, testing::ValuesIn(promisedDeliveries()),
                         [](const testing::TestParamInfo<ShortReadCase>& test) {
                           // The case has no name member, so caseName does not fit. GoogleTest
                           // wants unique names of letters, digits and underscores, so each
                           // delivered count may appear once and must not be negative.
                           return "delivering_" + std::to_string(test.param.delivered);
                         });

// ---- Round trips and random reals

TEST(SettingsRecord, LoadingASavedRecordKeepsIntegersAndSixDigits) {
  ScopedInstance saved(filterApi());
  // The reals have more than six digits, so saving rounds them: 0.876543219 to 0.876543, and
  // -1234565, exactly halfway at the seventh digit, away from zero to -1.23457e+006, which loads
  // as -1234570. The integers come back unchanged.
  configure(saved.get(), {-12, 7, 2147483647, 0.876543219, -1234565.0});
  ScopedInstance loaded(filterApi());
  loadSettingsRecord(filterApi(), loaded.get(), SceneRecord(saveSettingsRecord(filterApi(), saved.get())));
  expectSameSettings(settingsOf(loaded.get()), {-12, 7, 2147483647, 0.876543, -1234570.0});
}

// A subnormal real holds fewer than six significant digits: the six digits
// saved for it may load as a double whose own six digits differ, once; the
// text then stays as it is.
TEST(SettingsRecord, ASubnormalRealSettlesAfterOneRoundTrip) {
  // Subnormals are multiples of about 4.94066e-324. The first text loads as multiple 202403, about
  // 1.0000037e-318, and is saved as 1e-318. That loads as multiple 202402, about 9.9999875e-319,
  // and is saved as 9.99999e-319, which loads as 202402 again. The third trip is there to show
  // that the text no longer moves.
  std::vector<std::string> texts{"4 3 1 1.000003e-318 0"};
  for (int trip = 0; trip < 3; ++trip) {
    ScopedInstance instance(filterApi());
    loadSettingsRecord(filterApi(), instance.get(), SceneRecord(texts.back()));
    texts.push_back(SceneRecord(saveSettingsRecord(filterApi(), instance.get())).text());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"4 3 1 1.000003e-318 0", "4 3 1 1e-318 0", "4 3 1 9.99999e-319 0",
                                             "4 3 1 9.99999e-319 0"}));
}

// Any finite double: random bits, values near a seventh-digit halfway
// point, dyadic fractions, and the ranges where the notation switches.
double randomReal(std::mt19937_64& random) {
  // Both bounds are included.
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  double value = 0.0;
  switch (pick(0, 3)) {
    case 0:
      // Bit patterns with all exponent bits set are infinities or NaNs, about one in 2048, and are
      // drawn again. Subnormals stay in.
      do {
        const uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
      } while (!std::isfinite(value));
      break;
    case 1: {
      // Seven digits ending in 5, such as 1234565e-3, put the value at the halfway point for six
      // digits. The largest, 9999995e300, is still finite; the smallest exponents give subnormals
      // or zero.
      const std::string text = std::to_string(pick(100000, 999999) * 10 + 5) + "e" + std::to_string(pick(-330, 300));
      value = std::strtod(text.c_str(), nullptr);
      // Moves up to three neighbouring doubles away, upward for a positive step and toward zero
      // for a negative one, so values just beside the halfway point are tried as well as the
      // nearest double to it.
      for (int step = pick(-3, 3); step != 0; step += step > 0 ? -1 : 1)
        value = std::nextafter(value, step > 0 ? kInf : 0.0);
      break;
    }
    case 2:
      // Shifting by at least 11 leaves no more than 53 bits, which a double holds exactly, and
      // ldexp only changes the exponent. The decimal expansion therefore ends early, and exact
      // ties can occur.
      value = std::ldexp(static_cast<double>(random() >> pick(11, 60)), pick(-80, 40));
      break;
    default:
      // Spreads values below 1e8 across both switches of notation, at 1e-4 and at 1e6.
      value = std::uniform_real_distribution<double>(0.0, 1.0)(random) * std::pow(10.0, pick(-7, 8));
      break;
  }
  // Applies to every branch, so a zero can also come out as -0.0.
  return pick(0, 1) == 0 ? value : -value;
}

TEST(SettingsRecord, RandomRealsMatchTheReferenceFormatter) {
  // The fixed seed makes a run repeatable with one standard library; another may implement the
  // distributions differently and draw other values.
  std::mt19937_64 random(20261218);
  for (int round = 0; round < 20000; ++round) {
    // Separate statements fix which real is drawn first; as arguments of a single call their order
    // would be open.
    const double dark = randomReal(random);
    const double boost = randomReal(random);
    const std::string saved = SceneRecord(savedRecord({1, 2, 3, dark, boost})).text();
    const std::string expected = "1 2 3 " + referenceRealText(dark) + " " + referenceRealText(boost);
    // Hexadecimal floating point shows the exact doubles, which can be pasted back as a case.
    // ASSERT stops at the first mismatch instead of reporting thousands.
    ASSERT_EQ(saved, expected) << std::hexfloat << dark << " " << boost;
  }
}

TEST(SettingsRecord, SaveLoadSaveIsAFixedPoint) {
  std::mt19937_64 random(1218);
  // Values random drawing would rarely or never hit. randomReal gives no infinity or NaN, and
  // 999999.5 rounds up into exponent notation.
  const double specials[] = {0.0, -0.0, kInf, -kInf, kNaN, kTiniest, std::numeric_limits<double>::max(), 999999.5};
  // The low bit chooses the kind and the high 32 bits supply the value: half the draws span all of
  // int32_t, the others lie from -19 to 19 because % keeps the sign.
  auto randomInteger = [&] {
    const uint64_t bits = random();
    return bits % 2 == 0 ? static_cast<int32_t>(bits >> 32) : static_cast<int32_t>(bits >> 32) % 20;
  };
  // About one draw in eight is a special value.
  auto factor = [&] { return random() % 8 == 0 ? specials[random() % std::size(specials)] : randomReal(random); };
  for (int round = 0; round < 5000; ++round) {
    Settings settings;
    // Draws all five fields again while the text from exactRecordText is longer than a record. The
    // braces evaluate left to right, so the sequence of draws is fixed.
    do {
      settings = {randomInteger(), randomInteger(), randomInteger(), factor(), factor()};
    } while (exactRecordText(settings).size() > SETTINGS_RECORD_BYTES);
    // The first save may round the reals, so the second record is compared with this one and not
    // with the drawn settings.
    const SceneRecord::Bytes first = savedRecord(settings);
    ScopedInstance loaded(filterApi());
    loadSettingsRecord(filterApi(), loaded.get(), SceneRecord(first));
    const SceneRecord::Bytes second = saveSettingsRecord(filterApi(), loaded.get());
    // The texts are compared first because they read well in a failure; the whole records follow
    // to cover the padding.
    ASSERT_EQ(SceneRecord(second).text(), SceneRecord(first).text()) << "from " << exactRecordText(settings);
    ASSERT_EQ(second, first);
  }
}

}  // namespace
