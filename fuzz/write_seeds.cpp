// Writes the fuzz targets' seed corpora from the cases of the test tables:
//   write_seeds DIR   fills DIR/load, DIR/process and DIR/panel, one file per case.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "panel_input.h"
#include "process_input.h"

namespace {

namespace fs = std::filesystem;

const double kInf = std::numeric_limits<double>::infinity();

// Settings records: the whole records and the load cases of the record
// tests. A case
// with a delivered count below 64 has it as a 65th byte: read delivers that
// many.
struct RecordSeed {
  const char* name;
  std::string text;
  int delivered = 64;
};

const RecordSeed kRecords[] = {
    {"defaults", "4 3 1 0.75 0"},
    {"quarter_boost", "6 1 2 0.5 0.25"},
    {"six_digits_and_exponent", "12 0 3 0.876543 1e-005"},
    {"longest", "-2147483648 -2147483648 -2147483648 -1.23457e+300 -1.23457e-300"},
    {"zero_bytes", ""},
    {"spaces", std::string(64, ' ')},
    {"one_integer", "8"},
    {"two_integers", "8 2"},
    {"three_integers", "8 2 3"},
    {"one_real", "8 2 3 0.5"},
    {"lone_sign", "8 2 3 - 0.2"},
    {"letter_first", "x 2 3 0.5 0.2"},
    {"commas", "8,2,3,0.5,0.2"},
    {"extra_spaces", " 8  2 3 0.5 0.2"},
    {"bases_and_exponents", "010 0x2 3 5e-1 2E-1"},
    {"octal_eight", "08 2 3 0.5 0.2"},
    {"marker_without_digits", "8 2 3 1e 0.2"},
    {"out_of_range", "99999999999 -99999999999 -0x1F 1e999 -1e999"},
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
    {"short_read", "99 2 3 0.5 0.2", 9},
    {"short_read_to_the_last_byte", "99 2 3 0.5 0.2", 63},
    {"nothing_read", "99 2 3 0.5 0.2", 0},
};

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

ProcessInput column(Settings settings, const std::vector<uint8_t>& rows) {
  ProcessInput input;
  input.settings = settings;
  input.width = 1;
  input.height = static_cast<int32_t>(rows.size());
  input.pixels = rows;  // one plane long: red, green and blue alike
  return input;
}

ProcessInput sized(Settings settings, int32_t width, int32_t height, std::vector<uint8_t> pixels) {
  ProcessInput input;
  input.settings = settings;
  input.width = width;
  input.height = height;
  input.pixels = std::move(pixels);
  return input;
}

std::vector<uint8_t> noise(size_t count, uint32_t seed) {
  std::vector<uint8_t> values(count);
  uint32_t state = seed * 2654435761u + 1;
  for (uint8_t& value : values) {
    state = state * 1664525u + 1013904223u;
    value = static_cast<uint8_t>(state >> 24);
  }
  return values;
}

std::vector<FrameSeed> frameSeeds() {
  const std::vector<uint8_t> ten{100, 110, 120, 130, 140, 150, 160, 170, 180, 190};
  std::vector<uint8_t> tenWith250 = ten;
  tenWith250[9] = 250;
  const double nan = std::nan("");
  std::vector<FrameSeed> seeds{
      {"none", column({4, 0, 1, 0.75, 0.0}, ten)},
      {"above", column({4, 1, 1, 0.75, 0.0}, ten)},
      {"below", column({4, 2, 1, 0.75, 0.0}, ten)},
      {"both", column({4, 3, 1, 0.75, 0.0}, ten)},
      {"both_boost", column({4, 3, 1, 0.75, 0.1}, tenWith250)},
      {"both_negative_boost", column({4, 3, 1, 0.75, -0.5}, ten)},
      {"thickness3_both", column({4, 3, 3, 0.75, 0.0}, ten)},
      {"thickness2_both", column({4, 3, 2, 0.75, 0.0}, ten)},
      {"step2_above", column({2, 1, 1, 0.75, 0.0}, ten)},
      {"dark099", column({4, 0, 1, 0.99, 0.0}, std::vector<uint8_t>(8, 100))},
      {"dark15_clamps", column({4, 0, 1, 1.5, 0.0}, std::vector<uint8_t>(5, 200))},
      {"mode7_is_none", column({4, 7, 1, 0.75, 0.0}, ten)},
      {"thickness6_step4", column({4, 0, 6, 0.75, 0.0}, std::vector<uint8_t>(20, 100))},
      {"step0_plain", column({0, 3, 1, 0.75, 0.1}, ten)},
      {"step_negative_plain", column({-4, 3, 1, 0.75, 0.0}, ten)},
      {"thickness0_plain", column({4, 3, 0, 0.75, 0.0}, ten)},
      {"below_blend_past_last_row", column({4, 2, 3, 0.75, 0.0}, {100, 110, 120, 130, 140, 150, 160, 170, 180})},
      {"step1_both", column({1, 3, 1, 0.75, 0.0}, ten)},
      {"thickness_equals_step", column({3, 3, 3, 0.75, 0.0}, ten)},
      {"dark_huge", column({4, 0, 1, 1e12, 0.0}, {100, 100, 100, 100, 0})},
      {"dark_infinite_both", column({4, 3, 1, kInf, 0.0}, ten)},
      {"dark_nan", column({4, 3, 1, nan, 0.0}, ten)},
      {"boost_infinite", column({4, 0, 1, 0.0, kInf}, {0, 1, 2, 3, 4})},
      {"boost_negative_infinite", column({4, 0, 1, 1.0, -kInf}, {5, 0, 200, 9})},
      {"boost_nan", column({4, 0, 1, 0.5, nan}, {100, 100, 100, 100})},
      {"height_zero", sized({4, 3, 1, 0.75, 0.0}, 5, 0, {})},
      {"height_negative", sized({4, 3, 1, 0.75, 0.0}, 5, -1, {})},
      {"width_zero", sized({4, 0, 1, 0.75, 0.0}, 0, 3, {})},
      {"width_negative", sized({4, 3, 1, 0.75, 0.0}, -2, 9, {})},
      {"largest_defaults", sized({4, 3, 1, 0.75, 0.0}, kLargestSide, kLargestSide, noise(3 * 64 + 1, 7))},
  };
  std::vector<uint8_t> callOrder(3 * 2 * 6, 0);  // red 10 x row + column, green and blue 0
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 2; ++x) callOrder[y * 2 + x] = static_cast<uint8_t>(10 * y + x);
  seeds.push_back({"call_order", sized({4, 3, 1, 0.75, 0.0}, 2, 6, callOrder)});
  const Settings undrawable[] = {{0, 3, 1, 0.75, 0.0}, {-1, 3, 2, 0.75, 0.0}, {4, 3, 0, 0.75, 0.0}, {4, 1, -5, 0.75, 0.0}};
  for (size_t i = 0; i < std::size(undrawable); ++i)
    seeds.push_back({"undrawable_" + std::to_string(i), sized(undrawable[i], 3, 7, noise(63, 1))});
  const double factors[] = {0.0, 0.75, 0.99, 1.0, 1.5, -0.5, 0.1, 0.2, -0.25, 2.75, 13.9, -14.2, 40.0, 1e12, -1e12, kInf, -kInf, nan};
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

enum Answered : uint8_t { Thickness = 1, Steps = 2, Soften = 4, Darkness = 8, Boost = 16, All = 31 };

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

PanelInput showing(Settings instance) {
  PanelInput input;
  input.instance = instance;
  input.cancels = true;
  return input;
}

std::vector<PanelSeed> panelSeeds() {
  const Settings edited{10, 2, 3, 0.5, 0.25};
  std::vector<PanelSeed> seeds{
      {"defaults_accepted", PanelInput{}},
      {"shown_edited", showing(edited)},
      {"shown_eighth_boost", showing({4, 3, 1, 0.75, 0.125})},
      {"shown_dark_factor_above_one", showing({4, 0, 1, 1.5, -0.3})},
      {"shown_out_of_range_integers", showing({-7, 9, 123456, 0.0, 1.0})},
      {"shown_nan_and_infinity", showing({4, 3, 1, std::nan(""), kInf})},
      {"darkness40", answering(Darkness, 0, 0, 0, 40.0, 0)},
      {"darkness100", answering(Darkness, 0, 0, 0, 100.0, 0)},
      {"darkness100_5_capped", answering(Darkness, 0, 0, 0, 100.5, 0)},
      {"negative_darkness", answering(Darkness, 0, 0, 0, -50.0, 0)},
      {"darkness_nan", answering(Darkness, 0, 0, 0, std::nan(""), 0)},
      {"boost20", answering(Boost, 0, 0, 0, 0, 20.0)},
      {"boost_infinite", answering(Boost, 0, 0, 0, 0, -kInf)},
      {"thickness_below_step", answering(Thickness | Steps, 3, 4, 0, 0, 0)},
      {"thickness_equal_to_step", answering(Thickness | Steps, 4, 4, 0, 0, 0)},
      {"thickness_above_step", answering(Thickness | Steps, 9, 5, 0, 0, 0)},
      {"step1_halves_to_zero", answering(Thickness | Steps, 1, 1, 0, 0, 0)},
      {"negative_step", answering(Thickness | Steps, -3, -3, 0, 0, 0)},
      {"step_at_integer_ends", answering(Thickness | Steps, INT32_MAX, INT32_MIN, 0, 0, 0)},
      {"soften_as_read", answering(Soften, 0, 0, 7, 0, 0)},
      {"both_rules", answering(Thickness | Steps | Darkness, 6, 4, 0, 150.0, 0)},
      {"everything_answered", answering(All, 3, 8, 2, 40.0, 20.0)},
  };
  PanelInput cancelled = answering(All, 2, 9, 1, 150.0, 30.0);
  cancelled.cancels = true;
  seeds.push_back({"cancelled", cancelled});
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
  for (const auto& [walk, walked] : lostControls) {
    PanelInput lost = answering(All | Darkness, 6, 8, 1, 150.0, 20.0);
    lost.instance = edited;
    lost.faults.nextControlFaultWalk = walk;
    lost.faults.nextControlNullAfter = walked;
    seeds.push_back({"lost_control_walk" + std::to_string(walk) + "_after" + std::to_string(walked), lost});
  }
  return seeds;
}

void write(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "write_seeds: cannot write %s\n", file.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_seeds DIR\n");
    return 2;
  }
  const fs::path root = argv[1];
  fs::create_directories(root / "load");
  fs::create_directories(root / "process");
  fs::create_directories(root / "panel");
  for (const RecordSeed& seed : kRecords) write(root / "load" / seed.name, recordBytes(seed));
  for (const FrameSeed& seed : frameSeeds()) write(root / "process" / seed.name, encodeProcessInput(seed.input));
  for (const PanelSeed& seed : panelSeeds()) write(root / "panel" / seed.name, encodePanelInput(seed.input));
  return 0;
}
