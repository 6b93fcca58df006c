// The renderer through the module's process: the documented frames, the call
// order, and what it does with settings it cannot draw.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <facts/known_answers.h>
#include <tests/support/frames.h>
#include <tests/support/case_name.h>
#include <tests/support/module_under_test.h>

namespace {

const std::vector<int> kTenRows{100, 110, 120, 130, 140, 150, 160, 170, 180, 190};

// The parameters follow the order of Settings: step, soften mode, thickness. Swapping two of them
// would still compile.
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
  // The input is grey, so the three channels must come out equal. Checking red against the table
  // and the others against red covers all of them.
  EXPECT_EQ(frame.output().green, frame.output().red);
  EXPECT_EQ(frame.output().blue, frame.output().red);
  EXPECT_TRUE(frame.verdict().kept()) << frame.verdict().problem();
}

const double kInf = std::numeric_limits<double>::infinity();

std::vector<ColumnCase> columnCases(const std::vector<KnownColumnFrame>& frames) {
  std::vector<ColumnCase> cases;
  for (const KnownColumnFrame& frame : frames)
    cases.push_back({frame.name, settingsOfText(frame.settings), frame.input, frame.expected});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Documented, Column, testing::ValuesIn(columnCases(knownColumnFrames())), caseName<ColumnCase>);

// Settings that cannot be drawn give plain rows, boosted only; blends with
// no plain row before them or past the last row are skipped; products
// beyond the 32-bit range are limited.
INSTANTIATE_TEST_SUITE_P(Promised, Column, testing::ValuesIn(columnCases(promisedColumnFrames())),
                         caseName<ColumnCase>);

INSTANTIATE_TEST_SUITE_P(
    Renderer, Column,
    testing::Values(
        // NaN counts as 0 in a product.
        ColumnCase{"dark_nan", with(4, 3, 1, std::nan("")), kTenRows, {0, 83, 120, 83, 0, 110, 160, 110, 0, 190}},
        ColumnCase{"boost_infinite", with(4, 0, 1, 0.0, kInf), {0, 1, 2, 3, 4}, {0, 255, 255, 255, 0}},
        ColumnCase{"boost_negative_infinite", with(4, 0, 1, 1.0, -kInf), {5, 0, 200, 9}, {0, 0, 0, 0}},
        ColumnCase{"boost_nan", with(4, 0, 1, 0.5, std::nan("")), {100, 100, 100, 100}, {50, 100, 100, 100}}),
    caseName<ColumnCase>);

// The calls that read one row, in the order red, green, blue. The expected traces below are built
// from this.
std::vector<HostCall> fetches(int32_t row) {
  return {{HostCall::Fetch, ChannelRed, row, {}}, {HostCall::Fetch, ChannelGreen, row, {}},
          {HostCall::Fetch, ChannelBlue, row, {}}};
}

void append(std::vector<HostCall>& to, const std::vector<HostCall>& calls) { to.insert(to.end(), calls.begin(), calls.end()); }

TEST(RendererCalls, FollowTheDocumentedOrderOnATwoBySixFrame) {
  const FrameHost frame = renderWithModule(callOrderFrame(), kDefaultSettings, true);
  const std::vector<HostCall>& expected = callOrderCalls();
  // Asserted so that the loop does not read past the end of a shorter trace.
  ASSERT_EQ(frame.trace().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(frame.trace()[i], expected[i]) << "call " << i << ": " << frame.trace()[i].describe() << ", expected "
                                             << expected[i].describe();
}

TEST(RendererCalls, HeightZeroOrLessCallsNothing) {
  const PlanarImage empty;
  for (int32_t height : {0, -1, std::numeric_limits<int32_t>::min()}) {
    ScopedInstance instance(filterApi());
    // The width is 5, so it can only be the height that keeps the module from calling the host.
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
    // Mode 0 is "(None)" in the panel, so no softening takes part, and the expected trace is three
    // fetches for each of the three rows.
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
  // Steps of 0 and -1 and thicknesses of 0 and -5 each make the settings undrawable by themselves.
  // Softening is switched on in all four, so it must not add any calls either.
  for (const Settings& settings : {with(0, 3, 1), with(-1, 3, 2), with(4, 3, 0), with(4, 1, -5)}) {
    const FrameHost frame = renderWithModule(noiseFrame(3, 7, 1), settings, true);
    std::vector<HostCall> expected;
    for (int32_t y = 0; y < 7; ++y) {
      append(expected, fetches(y));
      // The stores of a row follow its three fetches, one for each pixel from left to right. For 7
      // rows of 3 pixels that makes 7 * (3 + 3) = 42 calls.
      for (int32_t x = 0; x < 3; ++x) expected.push_back({HostCall::Store, x, y, {}});
    }
    ASSERT_EQ(frame.trace().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      // Only the kind and the position are compared, because the expected stores are built without
      // colours.
      EXPECT_EQ(frame.trace()[i].kind, expected[i].kind);
      EXPECT_EQ(frame.trace()[i].a, expected[i].a);
      EXPECT_EQ(frame.trace()[i].y, expected[i].y);
    }
  }
}

TEST(RendererFrames, BeyondSixteenBitRowsEveryRowIsFiltered) {
  // More rows than 16 bits can count, so a row number cut to 16 bits would start again at 0 after
  // row 65535.
  const int32_t height = 70000;
  const FrameHost frame = renderWithModule(greyColumn(std::vector<int>(height, 100)), with(4, 0, 1));
  EXPECT_EQ(frame.verdict().unwrittenRows, 0u);
  const std::vector<int> rows = redColumn(frame.output());
  // The rows lie on both sides of 65536 and at the end of the frame. With a step of 4 and a
  // thickness of 1, the rows divisible by 4, such as 65532, 65536 and 69996, are darkened to 100 *
  // 0.75 = 75, and the others keep 100.
  for (int32_t y : {0, 65532, 65535, 65536, 65537, 69996, 69999})
    EXPECT_EQ(rows[y], y % 4 == 0 ? 75 : 100) << "row " << y;
}

TEST(RendererFrames, TheSameFrameTwiceGivesTheSameOutput) {
  const PlanarImage image = noiseFrame(33, 41, 7);
  const FrameHost first = renderWithModule(image, kDefaultSettings);
  // Rendered again in the same process, so anything the first run left behind in the module and
  // used again would show as a difference.
  const FrameHost second = renderWithModule(image, kDefaultSettings);
  EXPECT_EQ(first.output().red, second.output().red);
  EXPECT_EQ(first.output().green, second.output().green);
  EXPECT_EQ(first.output().blue, second.output().blue);
}

}  // namespace
