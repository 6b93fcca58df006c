// The renderer through the module's process: the documented frames, the call
// order, and what it does with settings it cannot draw.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <tests/support/frames.h>
#include <tests/support/case_name.h>
#include <tests/support/module_under_test.h>

namespace {

const std::vector<int> kTenRows{100, 110, 120, 130, 140, 150, 160, 170, 180, 190};

Settings with(int32_t step, int32_t mode, int32_t thickness, double dark = 0.75, double boost = 0.0) {
  return Settings{step, mode, thickness, dark, boost};
}

struct ColumnCase {
  const char* name;
  Settings settings;
  std::vector<int> input;
  std::vector<int> expected;
};

class Column : public testing::TestWithParam<ColumnCase> {};

TEST_P(Column, StoresTheDocumentedValues) {
  const ColumnCase& c = GetParam();
  const FrameHost frame = renderWithModule(greyColumn(c.input), c.settings);
  EXPECT_EQ(redColumn(frame.output()), c.expected);
  EXPECT_EQ(frame.output().green, frame.output().red);
  EXPECT_EQ(frame.output().blue, frame.output().red);
  EXPECT_EQ(frame.violationCount(), 0u) << frame.violations().front();
  EXPECT_TRUE(frame.rowsNeverStored().empty());
}

std::vector<int> tenRowsWith(int row, int value) {
  std::vector<int> rows = kTenRows;
  rows[row] = value;
  return rows;
}

const double kInf = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Renderer, Column,
    testing::Values(
        ColumnCase{"none", with(4, 0, 1), kTenRows, {75, 110, 120, 130, 105, 150, 160, 170, 135, 190}},
        ColumnCase{"above", with(4, 1, 1), kTenRows, {75, 110, 120, 115, 105, 150, 160, 152, 135, 190}},
        ColumnCase{"below", with(4, 2, 1), kTenRows, {75, 115, 120, 130, 105, 152, 160, 170, 135, 190}},
        ColumnCase{"both", with(4, 3, 1), kTenRows, {75, 115, 120, 115, 105, 152, 160, 152, 135, 190}},
        ColumnCase{"both_boost", with(4, 3, 1, 0.75, 0.1), tenRowsWith(9, 250),
                   {82, 126, 132, 126, 115, 167, 176, 167, 148, 255}},
        ColumnCase{"both_negative_boost", with(4, 3, 1, 0.75, -0.5), kTenRows,
                   {38, 58, 60, 58, 53, 76, 80, 76, 68, 95}},
        ColumnCase{"thickness3_both", with(4, 3, 3), kTenRows, {75, 82, 90, 129, 105, 112, 120, 165, 135, 142}},
        ColumnCase{"thickness3_above", with(4, 1, 3), kTenRows, {75, 82, 90, 115, 105, 112, 120, 152, 135, 142}},
        ColumnCase{"thickness3_below", with(4, 2, 3), kTenRows, {75, 82, 90, 129, 105, 112, 120, 165, 135, 142}},
        ColumnCase{"thickness2_both", with(4, 3, 2), kTenRows, {75, 82, 122, 115, 105, 112, 159, 152, 135, 142}},
        ColumnCase{"step2_above", with(2, 1, 1), kTenRows, {75, 110, 90, 115, 105, 134, 120, 152, 135, 190}},
        ColumnCase{"dark099", with(4, 0, 1, 0.99), std::vector<int>(8, 100), {99, 100, 100, 100, 99, 100, 100, 100}},
        ColumnCase{"dark15_clamps", with(4, 0, 1, 1.5), std::vector<int>(5, 200), {255, 200, 200, 200, 255}},
        ColumnCase{"mode7_is_none", with(4, 7, 1), kTenRows, {75, 110, 120, 130, 105, 150, 160, 170, 135, 190}},
        ColumnCase{"mode_minus1_is_none", with(4, -1, 1), kTenRows, {75, 110, 120, 130, 105, 150, 160, 170, 135, 190}},
        // Rows a band covers are never tested as line rows.
        ColumnCase{"thickness6_step4", with(4, 0, 6), std::vector<int>(20, 100),
                   {75, 75, 75, 75, 75, 75, 100, 100, 75, 75, 75, 75, 75, 75, 100, 100, 75, 75, 75, 75}},
        // Settings that cannot be drawn give plain rows, boosted only.
        ColumnCase{"step0_plain", with(0, 3, 1, 0.75, 0.1), kTenRows, {110, 121, 132, 143, 154, 165, 176, 187, 198, 209}},
        ColumnCase{"step_negative_plain", with(-4, 3, 1), kTenRows, kTenRows},
        ColumnCase{"thickness0_plain", with(4, 3, 0), kTenRows, kTenRows},
        ColumnCase{"thickness_negative_plain", with(4, 3, -2), kTenRows, kTenRows},
        // The last row is a line row whose below blend would need row 9.
        ColumnCase{"below_blend_past_last_row", with(4, 2, 3), {100, 110, 120, 130, 140, 150, 160, 170, 180},
                   {75, 82, 90, 129, 105, 112, 120, 170, 135}},
        // A band as thick as the step: no plain row before the first blend.
        ColumnCase{"step1_both", with(1, 3, 1), kTenRows, {75, 82, 90, 97, 105, 112, 120, 127, 135, 142}},
        ColumnCase{"thickness_equals_step", with(3, 3, 3), kTenRows, {75, 82, 90, 97, 105, 112, 120, 127, 135, 142}},
        // Products beyond the 32-bit range are limited, NaN counts as 0.
        ColumnCase{"dark_huge", with(4, 0, 1, 1e12), {100, 100, 100, 100, 0}, {255, 100, 100, 100, 0}},
        ColumnCase{"dark_huge_negative", with(4, 0, 1, -1e12), {100, 100, 100, 100, 100}, {0, 100, 100, 100, 0}},
        ColumnCase{"dark_infinite_both", with(4, 3, 1, kInf), kTenRows, {255, 255, 120, 255, 255, 255, 160, 255, 255, 190}},
        ColumnCase{"dark_nan", with(4, 3, 1, std::nan("")), kTenRows, {0, 83, 120, 83, 0, 110, 160, 110, 0, 190}},
        ColumnCase{"boost_infinite", with(4, 0, 1, 0.0, kInf), {0, 1, 2, 3, 4}, {0, 255, 255, 255, 0}},
        ColumnCase{"boost_negative_infinite", with(4, 0, 1, 1.0, -kInf), {5, 0, 200, 9}, {0, 0, 0, 0}},
        ColumnCase{"boost_nan", with(4, 0, 1, 0.5, std::nan("")), {100, 100, 100, 100}, {50, 100, 100, 100}}),
    caseName<ColumnCase>);

std::vector<HostCall> fetches(int32_t row) {
  return {{HostCall::Fetch, ChannelRed, row, {}}, {HostCall::Fetch, ChannelGreen, row, {}},
          {HostCall::Fetch, ChannelBlue, row, {}}};
}

std::vector<HostCall> stores(int32_t row, uint8_t red0, uint8_t red1) {
  return {{HostCall::Store, 0, row, {red0, 0, 0}}, {HostCall::Store, 1, row, {red1, 0, 0}}};
}

void append(std::vector<HostCall>& to, const std::vector<HostCall>& calls) { to.insert(to.end(), calls.begin(), calls.end()); }

TEST(RendererCalls, FollowTheDocumentedOrderOnATwoBySixFrame) {
  PlanarImage image(2, 6);
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 2; ++x) image.red[image.index(x, y)] = static_cast<uint8_t>(10 * y + x);
  const FrameHost frame = renderWithModule(image, kDefaultSettings, true);

  std::vector<HostCall> expected;
  const uint8_t firstRows[4][2] = {{0, 0}, {10, 11}, {20, 21}, {30, 31}};  // row 0 is a band: 0 x 0.75
  for (int32_t y = 0; y < 4; ++y) {
    append(expected, fetches(y));
    append(expected, stores(y, firstRows[y][0], firstRows[y][1]));
  }
  append(expected, fetches(2));
  append(expected, fetches(3));
  append(expected, stores(3, 24, 25));
  append(expected, fetches(2));
  append(expected, fetches(3));
  append(expected, stores(1, 24, 25));
  append(expected, fetches(4));
  append(expected, stores(4, 30, 30));
  append(expected, fetches(5));
  append(expected, stores(5, 50, 51));

  ASSERT_EQ(frame.trace().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(frame.trace()[i], expected[i]) << "call " << i << ": " << frame.trace()[i].describe() << ", expected "
                                             << expected[i].describe();
}

TEST(RendererCalls, HeightZeroOrLessCallsNothing) {
  const PlanarImage empty;
  for (int32_t height : {0, -1, std::numeric_limits<int32_t>::min()}) {
    ScopedInstance instance(filterApi());
    FrameHost frame(empty, 5, height);
    frame.recordTrace(true);
    frame.run(filterApi(), instance.get());
    EXPECT_TRUE(frame.trace().empty()) << "height " << height;
  }
}

TEST(RendererCalls, WidthZeroFetchesEveryRowAndStoresNothing) {
  const PlanarImage empty;
  for (int32_t width : {0, -3}) {
    ScopedInstance instance(filterApi());
    configure(instance.get(), Settings{4, 0, 1, 0.75, 0.0});
    FrameHost frame(empty, width, 3);
    frame.recordTrace(true);
    frame.run(filterApi(), instance.get());
    std::vector<HostCall> expected;
    for (int32_t y = 0; y < 3; ++y) append(expected, fetches(y));
    EXPECT_EQ(frame.trace(), expected) << "width " << width;
  }
}

TEST(RendererCalls, UndrawableSettingsFetchAndStoreEveryRowOnce) {
  for (const Settings& settings : {with(0, 3, 1), with(-1, 3, 2), with(4, 3, 0), with(4, 1, -5)}) {
    const FrameHost frame = renderWithModule(noiseFrame(3, 7, 1), settings, true);
    std::vector<HostCall> expected;
    for (int32_t y = 0; y < 7; ++y) {
      append(expected, fetches(y));
      for (int32_t x = 0; x < 3; ++x) expected.push_back({HostCall::Store, x, y, {}});
    }
    ASSERT_EQ(frame.trace().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(frame.trace()[i].kind, expected[i].kind);
      EXPECT_EQ(frame.trace()[i].a, expected[i].a);
      EXPECT_EQ(frame.trace()[i].y, expected[i].y);
    }
  }
}

TEST(RendererFrames, BeyondSixteenBitRowsEveryRowIsFiltered) {
  const int32_t height = 70000;
  const FrameHost frame = renderWithModule(greyColumn(std::vector<int>(height, 100)), with(4, 0, 1));
  EXPECT_TRUE(frame.rowsNeverStored().empty());
  const std::vector<int> rows = redColumn(frame.output());
  for (int32_t y : {0, 65532, 65535, 65536, 65537, 69996, 69999})
    EXPECT_EQ(rows[y], y % 4 == 0 ? 75 : 100) << "row " << y;
}

TEST(RendererFrames, TheSameFrameTwiceGivesTheSameOutput) {
  const PlanarImage image = noiseFrame(33, 41, 7);
  const FrameHost first = renderWithModule(image, kDefaultSettings);
  const FrameHost second = renderWithModule(image, kDefaultSettings);
  EXPECT_EQ(first.output().red, second.output().red);
  EXPECT_EQ(first.output().green, second.output().green);
  EXPECT_EQ(first.output().blue, second.output().blue);
}

}  // namespace
