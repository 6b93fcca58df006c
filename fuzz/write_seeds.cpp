// Writes the fuzz targets' seed corpora from the cases of the test tables:
//   write_seeds DIR   fills DIR/load, DIR/process and DIR/panel, one file per case.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <facts/known_answers.h>

#include "panel_input.h"
#include "process_input.h"

namespace {

namespace fs = std::filesystem;

const double kInf = std::numeric_limits<double>::infinity();

// Settings records: the known records as save writes them, the known loads,
// and the further load cases of the record tests. A case with a delivered
// count below 64 has it as a 65th byte: read delivers that many.
struct RecordSeed {
  std::string name;
  // A std::string rather than a C string, because a record may hold zero bytes in the middle.
  std::string text;
  // The default lets a row that gives only name and text stand for a full read.
  int delivered = 64;
};

// Lengths matter in several rows. zero_byte_separates passes 13 explicitly, or the text would end
// at its first zero. last_byte_read is 9 + 51 + 4 = 64 characters and bare_marker_in_the_last_byte
// 9 + 53 + 2 = 64, so the final character falls on the record's last byte; changing the text
// before the spaces means changing their count.
const RecordSeed kTestRecords[] = {
    {"infinities_as_saved", "4 3 1 1e+999 -1e+999"},
    {"halfway_reals", "4 3 1 1234565 999999.5"},
    {"signs", "+12 -3 +0 1 1"},
    {"range_ends", "2147483647 -2147483648 2147483648 1 1"},
    {"hexadecimal_cases", "0XfF 0xAb -0x80000000 1 1"},
    {"octal", "0777 -017 0 1 1"},
    {"prefix_without_hex_digit", "0x 2 3 0.5 0.2"},
    {"fifteen_with_sign_and_prefix", "-0x000000000001F 2 3 0.5 0.2"},
    {"fifteen_decimal_digits", "1234567890123456 2 3 0.5 0.2"},
    {"points_alone_at_either_end", "1 1 1 .5 5."},
    {"second_point_separates", "1 1 1 1.5.5 0.2"},
    {"several_signs_after_the_marker", "1 1 1 2e+-3 0.5"},
    {"only_the_last_sign_goes_back", "1 1 1 2e-x0.5"},
    {"long_exponent", "1 1 1 1e0000000000000000000002 0.5"},
    {"just_above_half_the_smallest", "1 1 1 3e-324 2e-324"},
    {"twenty_nine_digits", "1 1 1 10000000000000000000000000009 0.5"},
    {"every_whitespace_before_a_number", " \t\n\v\f\r8 2 3 0.5 0.2"},
    {"zero_byte_separates", std::string("8\0" "2\0" "3\0" "0.5\0" "0.2", 13)},
    {"last_byte_read", "1 1 1 0.5" + std::string(51, ' ') + "0.25"},
    {"bare_marker_in_the_last_byte", "1 1 1 0.5" + std::string(53, ' ') + "2e"},
    {"digits_to_the_end", std::string(64, '1')},
    {"short_read", kShortReadRecord, 9},
    {"short_read_to_the_last_byte", kShortReadRecord, 63},
    {"nothing_read", kShortReadRecord, 0},
};

// Seeds from the two known tables set no delivered count, so each of them becomes a plain 64-byte
// file.
std::vector<RecordSeed> recordSeeds() {
  std::vector<RecordSeed> seeds;
  for (const KnownRecord& record : knownRecords()) seeds.push_back({record.name, record.saved});
  for (const KnownLoad& load : knownLoads()) seeds.push_back({load.name, load.record});
  seeds.insert(seeds.end(), std::begin(kTestRecords), std::end(kTestRecords));
  return seeds;
}

// Text fills the record from the front, zeros follow it, and anything past 64 bytes is cut. A full
// record thus gives 64 bytes, while short_read gives 65, the last one holding 9.
std::vector<uint8_t> recordBytes(const RecordSeed& seed) {
  std::vector<uint8_t> bytes(64, 0);
  for (size_t i = 0; i < seed.text.size() && i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(seed.text[i]);
  if (seed.delivered < 64) bytes.push_back(static_cast<uint8_t>(seed.delivered));
  return bytes;
}

// Frames: the renderer cases of one grey column, the call-order frame, and
// noise frames under every factor the model test draws from.
struct FrameSeed {
  std::string name;
  ProcessInput input;
};

// The height comes from the number of rows, so ten values make a 1 x 10 frame. More than 64 rows
// would not survive encoding, which clamps a side to kLargestSide.
ProcessInput column(Settings settings, const std::vector<uint8_t>& rows) {
  ProcessInput input;
  input.settings = settings;
  input.width = 1;
  input.height = static_cast<int32_t>(rows.size());
  input.pixels = rows;  // one plane long: red, green and blue alike
  return input;
}

// pixels may be shorter than the three planes, since frameOf repeats them, and may be empty for a
// black frame or one with no pixels at all.
ProcessInput sized(Settings settings, int32_t width, int32_t height, std::vector<uint8_t> pixels) {
  ProcessInput input;
  input.settings = settings;
  input.width = width;
  input.height = height;
  input.pixels = std::move(pixels);
  return input;
}

// A linear congruential generator on wrapping 32-bit arithmetic, so the same count and seed give
// the same bytes on every run and platform.
std::vector<uint8_t> noise(size_t count, uint32_t seed) {
  std::vector<uint8_t> values(count);
  // The multiplication spreads neighbouring seeds far apart, and the 1 keeps seed 0 from starting
  // at state 0.
  uint32_t state = seed * 2654435761u + 1;
  for (uint8_t& value : values) {
    state = state * 1664525u + 1013904223u;
    // Takes the top byte because the low bits of such a generator repeat after short periods. With
    // seed 0 the first state is 1015568748, which gives 60.
    value = static_cast<uint8_t>(state >> 24);
  }
  return values;
}

// The known frames the corpus starts from.
const char* const kKnownFrameSeeds[] = {"none", "above", "below", "both", "both_boost", "both_negative_boost",
                                        "thickness3_both", "thickness2_both", "step2_above", "dark099",
                                        "dark15_clamps", "mode7_is_none", "thickness6_step4", "step0_plain",
                                        "step_negative_plain", "thickness0_plain", "below_blend_past_last_row",
                                        "step1_both", "thickness_equals_step", "dark_huge", "dark_infinite_both",
                                        "boost_infinite", "boost_negative_infinite"};

std::vector<FrameSeed> frameSeeds() {
  const std::vector<uint8_t> ten{100, 110, 120, 130, 140, 150, 160, 170, 180, 190};
  const double nan = std::nan("");
  std::vector<FrameSeed> seeds;
  // Each name is looked up in both tables and compared as text. A name found in neither adds no
  // seed and reports nothing, so a renamed case has to be renamed in the list as well.
  for (const char* name : kKnownFrameSeeds)
    for (const auto* frames : {&knownColumnFrames(), &promisedColumnFrames()})
      for (const KnownColumnFrame& frame : *frames)
        if (frame.name == std::string(name))
          seeds.push_back({name, column(settingsOfText(frame.settings),
                                        std::vector<uint8_t>(frame.input.begin(), frame.input.end()))});
  // Sides of 0, -1 and -2 lie within the range a side byte can carry, so they decode unchanged.
  // largest_defaults repeats 193 bytes, one more than three rows of 64: with 192, each row would
  // equal the one three above it, while 193 shifts it by one pixel.
  const FrameSeed testFrames[] = {
      {"dark_nan", column({4, 3, 1, nan, 0.0}, ten)},
      {"boost_nan", column({4, 0, 1, 0.5, nan}, {100, 100, 100, 100})},
      {"height_zero", sized({4, 3, 1, 0.75, 0.0}, 5, 0, {})},
      {"height_negative", sized({4, 3, 1, 0.75, 0.0}, 5, -1, {})},
      {"width_zero", sized({4, 0, 1, 0.75, 0.0}, 0, 3, {})},
      {"width_negative", sized({4, 3, 1, 0.75, 0.0}, -2, 9, {})},
      {"largest_defaults", sized({4, 3, 1, 0.75, 0.0}, kLargestSide, kLargestSide, noise(3 * 64 + 1, 7))},
  };
  seeds.insert(seeds.end(), std::begin(testFrames), std::end(testFrames));
  const PlanarImage callOrder = callOrderFrame();
  // The planes are joined red, green, blue, the order in which frameOf fills them, so each sample
  // returns to its own place.
  std::vector<uint8_t> planes = callOrder.red;
  planes.insert(planes.end(), callOrder.green.begin(), callOrder.green.end());
  planes.insert(planes.end(), callOrder.blue.begin(), callOrder.blue.end());
  seeds.push_back({"call_order", sized(kDefaultSettings, callOrder.width, callOrder.height, planes)});
  // One setting in each row is zero or negative: step 0, step -1, thickness 0, thickness -5. The
  // 63 noise bytes cover the 3 x 7 frame's three planes exactly once.
  const Settings undrawable[] = {{0, 3, 1, 0.75, 0.0}, {-1, 3, 2, 0.75, 0.0}, {4, 3, 0, 0.75, 0.0}, {4, 1, -5, 0.75, 0.0}};
  for (size_t i = 0; i < std::size(undrawable); ++i)
    seeds.push_back({"undrawable_" + std::to_string(i), sized(undrawable[i], 3, 7, noise(63, 1))});
  const double factors[] = {0.0, 0.75, 0.99, 1.0, 1.5, -0.5, 0.1, 0.2, -0.25, 2.75, 13.9, -14.2, 40.0, 1e12, -1e12, kInf, -kInf, nan};
  // Every factor is used twice, as the dark factor with boost 0 and as the boost with dark factor
  // 0.75. Its index is both the name's suffix and the noise seed, so a factor inserted in the
  // middle changes the files of those after it. 720 bytes are 6 x 40 x 3, one per sample.
  for (size_t i = 0; i < std::size(factors); ++i) {
    seeds.push_back({"dark_factor_" + std::to_string(i), sized({4, 3, 1, factors[i], 0.0}, 6, 40, noise(720, static_cast<uint32_t>(i)))});
    seeds.push_back({"boost_factor_" + std::to_string(i), sized({5, 3, 2, 0.75, factors[i]}, 6, 40, noise(720, static_cast<uint32_t>(i)))});
  }
  return seeds;
}

// Panels: the shown, accepted, cancelled and faulty cases of the panel tests.
struct PanelSeed {
  std::string name;
  PanelInput input;
};

// One bit for each control, with All their sum: 1 + 2 + 4 + 8 + 16 = 31. The enum is unscoped so
// that its values combine with | without casts.
enum Answered : uint8_t { Thickness = 1, Steps = 2, Soften = 4, Darkness = 8, Boost = 16, All = 31 };

// All five values are stored whether or not their bit is set; callers pass 0 for a control they
// leave unanswered.
PanelInput answering(uint8_t answered, int32_t thickness, int32_t steps, int32_t soften, double darkness, double boost) {
  PanelInput input;
  input.answered = answered;
  input.thickness = thickness;
  input.steps = steps;
  input.soften = soften;
  input.darkness = darkness;
  input.boost = boost;
  return input;
}

// Sets no answers: the panel is opened on the given instance and cancelled.
PanelInput showing(Settings instance) {
  PanelInput input;
  input.instance = instance;
  input.cancels = true;
  return input;
}

// The known panels the corpus starts from: shown, and accepted.
const char* const kKnownShownSeeds[] = {"edited", "eighth_boost", "dark_factor_above_one", "out_of_range_integers"};
// These names serve as file names unchanged, whereas the shown ones above get the prefix shown_.
const char* const kKnownAcceptedSeeds[] = {"darkness40", "darkness100", "darkness100_5_capped", "negative_darkness",
                                           "boost20", "thickness_below_step", "thickness_equal_to_step",
                                           "thickness_above_step", "step1_halves_to_zero", "negative_step",
                                           "soften_as_read", "both_rules", "step_at_integer_ends"};

// Turns a list of labelled answers into bits and values. A control without an answer keeps its bit
// clear, and if a label came twice the later value would stand.
PanelInput answered(const KnownAcceptedPanel& accepted) {
  PanelInput input;
  for (const PanelAnswer& answer : accepted.answers) {
    const std::string label = answer.label;
    // The comma puts the bit and its value into one statement under the if, so neither is set
    // without the other. The index ties each control to its position in kPanelLabels, whose order
    // must match.
    if (label == kPanelLabels[0]) input.answered |= Thickness, input.thickness = static_cast<int32_t>(answer.value);
    if (label == kPanelLabels[1]) input.answered |= Steps, input.steps = static_cast<int32_t>(answer.value);
    if (label == kPanelLabels[2]) input.answered |= Soften, input.soften = static_cast<int32_t>(answer.value);
    if (label == kPanelLabels[3]) input.answered |= Darkness, input.darkness = answer.value;
    if (label == kPanelLabels[4]) input.answered |= Boost, input.boost = answer.value;
  }
  return input;
}

std::vector<PanelSeed> panelSeeds() {
  // The instance shared by the seeds for missing services and lost controls.
  const Settings edited{10, 2, 3, 0.5, 0.25};
  std::vector<PanelSeed> seeds{{"defaults_accepted", PanelInput{}}};
  for (const char* name : kKnownShownSeeds)
    for (const KnownShownPanel& shown : knownShownPanels())
      if (shown.name == std::string(name)) seeds.push_back({std::string("shown_") + name, showing(settingsOfText(shown.settings))});
  for (const char* name : kKnownAcceptedSeeds)
    for (const KnownAcceptedPanel& accepted : knownAcceptedPanels())
      if (accepted.name == std::string(name)) seeds.push_back({name, answered(accepted)});
  const PanelSeed testPanels[] = {
      {"shown_nan_and_infinity", showing({4, 3, 1, std::nan(""), kInf})},
      {"darkness_nan", answering(Darkness, 0, 0, 0, std::nan(""), 0)},
      {"boost_infinite", answering(Boost, 0, 0, 0, 0, -kInf)},
      {"everything_answered", answering(All, 3, 8, 2, 40.0, 20.0)},
  };
  seeds.insert(seeds.end(), std::begin(testPanels), std::end(testPanels));
  // Every control is answered before the cancel, so this seed carries new values together with a
  // cancelled panel.
  PanelInput cancelled = answering(All, 2, 9, 1, 150.0, 30.0);
  cancelled.cancels = true;
  seeds.push_back({"cancelled", cancelled});
  // This seed and the next two each switch on a single failure and leave the others at their
  // defaults.
  PanelInput noMessages;
  noMessages.instance = edited;
  noMessages.messagesMissing = true;
  seeds.push_back({"no_messages", noMessages});
  PanelInput noPanels;
  noPanels.instance = edited;
  noPanels.panelsMissing = true;
  seeds.push_back({"no_panels", noPanels});
  PanelInput createFails;
  createFails.faults.createReturnsNull = true;
  seeds.push_back({"create_fails", createFails});
  const int lostControls[][2] = {{1, 0}, {1, 2}, {1, 4}, {2, 0}, {2, 3}, {2, 4}};
  // The pair sets the fault and also names the file: {1, 2} gives lost_control_walk1_after2.
  for (const auto& [walk, walked] : lostControls) {
    PanelInput lost = answering(All | Darkness, 6, 8, 1, 150.0, 20.0);
    lost.instance = edited;
    lost.faults.nextControlFaultWalk = walk;
    lost.faults.nextControlNullAfter = walked;
    seeds.push_back({"lost_control_walk" + std::to_string(walk) + "_after" + std::to_string(walked), lost});
  }
  return seeds;
}

// Binary mode keeps a byte of 10 from being expanded on systems that translate line ends, and
// trunc drops the old content of a longer file.
void write(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened leaves the stream failed and the write without effect, so this
  // check after it catches that case too.
  if (!out) {
    std::fprintf(stderr, "write_seeds: cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_seeds DIR\n");
    // Status 2 means wrong usage; status 1 comes from write, for a file it could not write.
    return 2;
  }
  const fs::path root = argv[1];
  // A directory that already exists is no error, so the program can run again over the same DIR.
  // Files whose seeds are gone from the tables stay there.
  fs::create_directories(root / "load");
  fs::create_directories(root / "process");
  fs::create_directories(root / "panel");
  // The seed's name is the file name, so names must be unique within a directory: of two alike,
  // the later seed overwrites the earlier.
  for (const RecordSeed& seed : recordSeeds()) write(root / "load" / seed.name, recordBytes(seed));
  for (const FrameSeed& seed : frameSeeds()) write(root / "process" / seed.name, encodeProcessInput(seed.input));
  for (const PanelSeed& seed : panelSeeds()) write(root / "panel" / seed.name, encodePanelInput(seed.input));
  return 0;
}
