/*
 * Computes a fixed test picture pixel by pixel, with no input. pixelAt picks a pattern from the
 * position, each pattern returns a colour in doubles, and demoFrame rounds it into the three
 * colour planes; alpha is left untouched.
 */
#include "demo_frame.h"

#include <algorithm>
#include <cmath>

namespace {

struct Rgb {
  double r, g, b;  // 0 to 1
};

Rgb hue(double h) {  // h from 0 to 1 around the colour wheel
  const double k = h * 6.0;
  // Each channel is the same trapezoid, shifted by n. At h = 0 the t values are 5, 3 and 1, giving
  // 1, 0, 0: red. At h = 1/3 they are 1, 5 and 3, giving green.
  auto part = [&](double n) {
    const double t = std::fmod(n + k, 6.0);
    return 1.0 - std::clamp(std::min(t, 4.0 - t), 0.0, 1.0);
  };
  return {part(5.0), part(3.0), part(1.0)};
}

Rgb colourBar(int32_t x) {
  static const Rgb bars[] = {{.75, .75, .75}, {.75, .75, 0}, {0, .75, .75}, {0, .75, 0},
                             {.75, 0, .75},   {.75, 0, 0},   {0, 0, .75},   {.08, .08, .08}};
  // Bars are 160 pixels wide: x = 159 gives 0, 160 gives 1 and 1279 gives 7, the last index.
  return bars[x * 8 / kDemoWidth];
}

// Vertical lines one, two and three pixels apart, then a zone plate whose
// rings grow finer towards the edge.
Rgb fineDetail(int32_t x, int32_t y) {
  if (x < 160) {
    // The period is 2 up to x = 53, 3 up to 107 and 4 up to 159.
    const int32_t period = 2 + (x / 54);
    const double v = (x % period) < period / 2 ? 0.9 : 0.1;
    return {v, v, v};
  }
  const double dx = x - 400.0, dy = y - 600.0;
  // The phase grows with the squared distance, so 240 pixels from the centre a ring is only about
  // 5 pixels wide.
  const double v = 0.5 + 0.45 * std::cos((dx * dx + dy * dy) * 0.0025);
  return {v, v, v};
}

// A soft-edged orange disc over a dusk-blue gradient.
Rgb softShape(int32_t x, int32_t y) {
  const double t = (y - 480) / 240.0;
  const Rgb sky{0.10 + 0.15 * t, 0.12 + 0.2 * t, 0.35 + 0.3 * t};
  const double dx = x - 960.0, dy = y - 600.0;
  const double distance = std::sqrt(dx * dx + dy * dy);
  // Full cover up to 70 pixels from the centre, none from 110; at 90 it is 20 / 40 = 0.5.
  const double cover = std::clamp((110.0 - distance) / 40.0, 0.0, 1.0);
  const double shade = 1.0 - 0.4 * std::clamp((dx + dy) / 220.0 + 0.5, 0.0, 1.0);
  const Rgb disc{1.0 * shade, 0.6 * shade, 0.15 * shade};
  return {sky.r + (disc.r - sky.r) * cover, sky.g + (disc.g - sky.g) * cover, sky.b + (disc.b - sky.b) * cover};
}

Rgb pixelAt(int32_t x, int32_t y) {
  const double across = x / double(kDemoWidth - 1);
  // The tests run from top to bottom, each relying on the ones before having returned.
  if (y < 120) return {across, across, across};
  if (y < 240) return hue(across);
  if (y < 480) return colourBar(x);
  if (x < 640) return fineDetail(x, y);
  return softShape(x, y);
}

uint8_t toByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

}  // namespace

PlanarImage demoFrame() {
  PlanarImage image(kDemoWidth, kDemoHeight);
  for (int32_t y = 0; y < kDemoHeight; ++y)
    for (int32_t x = 0; x < kDemoWidth; ++x) {
      const Rgb colour = pixelAt(x, y);
      const size_t at = image.index(x, y);
      image.red[at] = toByte(colour.r);
      image.green[at] = toByte(colour.g);
      image.blue[at] = toByte(colour.b);
    }
  return image;
}
