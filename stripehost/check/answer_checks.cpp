// Known answers: values worked out by hand from the contract and written
// here, so that a module of the right shape but wrong arithmetic fails.
#include <cstring>

#include <facts/known_answers.h>

#include "catalogue.h"
#include "check_frames.h"
#include "settings_record.h"

namespace {

// Each table entry is a case with its own instance, so the settings of one frame cannot reach the
// next. Rows are compared channel by channel, and the first difference ends the whole check
// because failCheck throws; its text therefore carries both full lists, not just the row that
// differs.
void tenRowFrames(CheckContext& context) {
  const FilterApi& api = context.filter();
  for (const KnownColumnFrame& c : knownColumnFrames())
    context.run(std::string("the frame '") + c.name + "' (" + c.settings + ")", [&] {
      ScopedInstance instance(api);
      configure(api, instance.get(), c.settings);
      // The frame's rules are judged before any value is compared, so a stray call or an unstored
      // row is reported ahead of wrong arithmetic. No frame name is passed, since the case's name
      // already stands before the finding.
      const PlanarImage output = filteredKeepingTheRules(api, instance.get(), greyColumn(c.input));
      for (int channel = 0; channel < 3; ++channel) {
        const std::vector<int> came = columnValues(output, channel);
        // One expected list serves all three channels. It must not have more rows than the output,
        // because came is indexed by the same row.
        for (size_t row = 0; row < c.expected.size(); ++row)
          if (came[row] != c.expected[row])
            failCheck(std::string(channel == 0 ? "red" : channel == 1 ? "green" : "blue") + " of row " +
                          std::to_string(row),
                      std::to_string(c.expected[row]) + " (all rows " + shownList(c.expected) + ")",
                      std::to_string(came[row]) + " (all rows " + shownList(came) + ")", c.hint);
      }
    });
}

// No settings are loaded into the instance, so the module's own defaults drive the calls that are
// compared here.
void smallFrameCallOrder(CheckContext& context) {
  const FilterApi& api = context.filter();
  context.run("the 2x6 frame with the defaults", [&] {
    ScopedInstance instance(api);
    const PlanarImage image = callOrderFrame();
    FrameHost frame(image);
    frame.recordTrace(true);
    frame.run(api, instance.get());
    const std::vector<HostCall>& expected = callOrderCalls();
    const std::vector<HostCall>& came = frame.trace();
    // Goes to the end of the longer list, so that both a missing and a surplus call are found.
    // With six calls expected and five recorded, i = 5 sets the sixth against "no further call"
    // and reports "call 6".
    for (size_t i = 0; i < std::max(came.size(), expected.size()); ++i) {
      const std::string want = i < expected.size() ? expected[i].describe() : "no further call";
      const std::string got = i < came.size() ? came[i].describe() : "no further call";
      if (want != got) failCheck("call " + std::to_string(i + 1), want, got, kCallOrderHint);
    }
  });
}

// Comparing whole records rather than their text makes the bytes after the text count too.
SceneRecord::Bytes recordOf(const std::string& text) { return SceneRecord(text).bytes(); }

// Texts save writes, after loading a record that sets the values.
void savedTexts(CheckContext& context) {
  const FilterApi& api = context.filter();
  context.run("the record saved for a fresh instance", [&] {
    ScopedInstance fresh(api);
    const SceneRecord::Bytes saved = saveSettingsRecord(api, fresh.get());
    if (saved != recordOf(kDefaultSettingsText))
      failCheck("", describeRecord(recordOf(kDefaultSettingsText)), describeRecord(saved),
                "the five values, single spaces between, then zero bytes");
  });
  const char* const hint = "integers in decimal; reals with six significant digits, halfway raised, exponent form "
                           "below 1e-4 or from 1e6 with a sign and three exponent digits, trailing zeros dropped";
  // Loads into a fresh instance and saves again at once, so what is compared depends on this one
  // record alone. The case's name says what was loaded, which is why failCheck gets an empty what.
  auto expectSaved = [&](const std::string& loaded, const std::string& expected) {
    context.run("the record saved after loading " + quoted(loaded), [&] {
      ScopedInstance instance(api);
      loadSettingsRecord(api, instance.get(), SceneRecord(loaded));
      const SceneRecord::Bytes saved = saveSettingsRecord(api, instance.get());
      if (saved != recordOf(expected)) failCheck("", describeRecord(recordOf(expected)), describeRecord(saved), hint);
    });
  };
  for (const KnownRecord& c : knownRecords()) expectSaved(c.settings, c.saved);
  for (const KnownRealText& c : knownRealTexts()) {
    // The same real is tried as the fourth value and, on the next line, as the fifth, so both
    // fields have to follow the same writing rules.
    expectSaved(std::string("4 3 1 ") + c.value + " 0", std::string("4 3 1 ") + c.written + " 0");
    expectSaved(std::string("4 3 1 0.75 ") + c.value, std::string("4 3 1 0.75 ") + c.written);
  }
}

// Records as a scene may hold them, and the settings each gives a fresh
// instance, shown through save.
void loadedTexts(CheckContext& context) {
  const FilterApi& api = context.filter();
  // Holds the rows of the shared table and the ones added below in one form, so a single loop runs
  // them. The fields are pointers, and their texts must outlive the vector.
  struct LoadedCase {
    std::string record;
    const char* fields[5];
  };
  std::vector<LoadedCase> cases;
  for (const KnownLoad& c : knownLoads()) cases.push_back({c.record, {c.fields[0], c.fields[1], c.fields[2], c.fields[3], c.fields[4]}});
  // Characters and bases beyond the documented table.
  cases.push_back({"\t8\n2\r3\v0.5\f0.2", {"8", "2", "3", "0.5", "0.2"}});
  // "0X1f" is 1 * 16 + 15 = 31, the signs of -0 and +7 are not written back, and a real may lack
  // digits on either side of its point.
  cases.push_back({"0X1f -0 +7 .5 5.", {"31", "0", "7", "0.5", "5"}});
  // The leading 0 makes this octal: 1 * 8 + 7 = 15.
  cases.push_back({"017 9 3 0.5 0.2", {"15", "9", "3", "0.5", "0.2"}});
  // Integers are limited to 32 bits, and those inside kept.
  cases.push_back({"-2147483647 -2147483649 2147483646 1 1", {"-2147483647", "-2147483648", "2147483646", "1", "1"}});
  for (const LoadedCase& c : cases)
    context.run("a fresh instance after loading " + describeRecord(SceneRecord(c.record).bytes()) + ", saved", [&] {
      bool prefixOnly = false;
      // Has to come before prefixOnly is read, as this call may set it.
      const std::string expected = savedTextAfterLoading(c.fields, prefixOnly);
      ScopedInstance instance(api);
      loadSettingsRecord(api, instance.get(), SceneRecord(c.record));
      const std::string saved = savedText(api, instance.get());
      // With prefixOnly just the start of the saved text is settled. When saved is shorter than
      // expected, compare takes what there is and reports a difference, so a text cut short does
      // not match.
      const bool matches = prefixOnly ? saved.compare(0, expected.size(), expected) == 0 : saved == expected;
      if (!matches)
        failCheck("", quoted(expected) + (prefixOnly ? " at the start" : ""), quoted(saved),
                  "numbers are read one after another, one character skipped between; \"0x\" is hexadecimal, a "
                  "leading 0 octal; a missing integer becomes 0, a missing real keeps its value");
    });
}

}  // namespace

// These entries leave gate and timeScale at their defaults, so a failure here skips no later check
// and each runs under the normal time limit.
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
