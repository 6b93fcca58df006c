// The module's full host-call trace against the renderer written straight
// from its formulas, over random frames and settings, usable or not.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include <tests/support/frames.h>
#include <tests/support/module_under_test.h>
#include <tests/support/reference_renderer.h>

namespace {

// Ordinary factors between 0 and 1 stand beside negative ones, ones above 1, and extremes whose
// products leave the 32-bit range: 255 * 1e12 is far beyond it. Infinity and NaN are drawn as
// often as the others.
const double kFactors[] = {0.0,  0.75, 0.99, 1.0,  1.5,  -0.5, 0.1,  0.2,  -0.25, 2.75, 13.9,
                           -14.2, 40.0, 1e12, -1e12, std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(), std::nan("")};

TEST(RendererModel, TraceMatchesTheFormulasForRandomSettingsAndFrames) {
  // The fixed seed repeats the same cases on each run. The distribution's algorithm is left to the
  // standard library, so another library may draw different ones.
  std::mt19937 random(20261218);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int round = 0; round < 1500; ++round) {
    Settings settings;
    // The ranges reach below 1 on purpose, so steps and thicknesses that cannot be drawn are mixed
    // with usable ones.
    settings.stepSize = pick(-2, 9);
    settings.thickness = pick(-1, 10);
    settings.softenMode = pick(-1, 4);
    settings.darkFactor = kFactors[pick(0, std::size(kFactors) - 1)];
    // Two rounds in three have no boost, which keeps the effect of the dark factor visible by
    // itself.
    settings.boostFactor = pick(0, 2) == 0 ? kFactors[pick(0, std::size(kFactors) - 1)] : 0.0;
    const PlanarImage image = noiseFrame(pick(0, 6), pick(0, 40), static_cast<uint32_t>(round));

    const FrameHost module = renderWithModule(image, settings, true);
    FrameHost model(image);
    model.recordTrace(true);
    model.run(referenceProcessFor(settings), nullptr);

    SCOPED_TRACE(testing::Message() << "round " << round << ": " << image.width << "x" << image.height << " step "
                                    << settings.stepSize << " thickness " << settings.thickness << " mode "
                                    << settings.softenMode << " dark " << settings.darkFactor << " boost "
                                    << settings.boostFactor);
    EXPECT_EQ(module.verdict().outsideCalls, 0u);
    // Asserted first, so the loop can index both traces.
    ASSERT_EQ(module.trace().size(), model.trace().size());
    for (size_t i = 0; i < model.trace().size(); ++i)
      ASSERT_EQ(module.trace()[i], model.trace()[i])
          << "call " << i << ": " << module.trace()[i].describe() << ", expected " << model.trace()[i].describe();
    // A frame of width zero has nothing to store, so its rows cannot count as written.
    if (image.width > 0) {
      EXPECT_EQ(module.verdict().unwrittenRows, 0u);
    }
  }
}

}  // namespace
