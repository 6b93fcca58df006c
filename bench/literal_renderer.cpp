/*
 * Computes each output value directly from the settings' two factors, with no table or
 * precomputation. literalProcess reads the instance as Settings and hands a FormulaRows to
 * walkFrame, which picks the rows and their order while FormulaRows computes and stores the
 * pixels.
 */
#include "literal_renderer.h"

#include "frame_walk.h"

namespace {

// The cast truncates towards zero: 101 at a factor of 0.75 is 75.75 and gives 75.
int32_t dark(int32_t v, double darkFactor) { return static_cast<int32_t>(v * darkFactor); }

// The increase is truncated before it is added, then the sum is clamped. With 0.2, 81 gains 16 and
// gives 97, while 250 gains 50 and is held at 255; a factor below -1 can reach the lower clamp.
uint8_t boost(int32_t v, double boostFactor) {
  const int32_t s = v + static_cast<int32_t>(v * boostFactor);
  return static_cast<uint8_t>(s < 0 ? 0 : s > 255 ? 255 : s);
}

class FormulaRows {
 public:
  FormulaRows(const PixelAccess& access, const Settings& settings)
      : store_(access.storePixel), width_(access.width), dark_(settings.darkFactor), boost_(settings.boostFactor) {}

  void plain(int32_t y, const RowLines& in) const {
    uint8_t rgb[3];
    for (int32_t x = 0; x < width_; ++x) {
      rgb[0] = boost(in.red[x], boost_);
      rgb[1] = boost(in.green[x], boost_);
      rgb[2] = boost(in.blue[x], boost_);
      store_(x, y, rgb);
    }
  }

  void band(int32_t y, const RowLines& in) const {
    uint8_t rgb[3];
    for (int32_t x = 0; x < width_; ++x) {
      rgb[0] = boost(dark(in.red[x], dark_), boost_);
      rgb[1] = boost(dark(in.green[x], dark_), boost_);
      rgb[2] = boost(dark(in.blue[x], dark_), boost_);
      store_(x, y, rgb);
    }
  }

  void blend(int32_t y, const RowLines& p, const RowLines& a, const RowLines& b) const {
    uint8_t rgb[3];
    for (int32_t x = 0; x < width_; ++x) {
      // Only p is darkened, and the integer division comes before the boost. With p 100, a 90, b
      // 80 and a dark factor of 0.75, (75 + 90 + 80) / 3 gives 81.
      rgb[0] = boost((dark(p.red[x], dark_) + a.red[x] + b.red[x]) / 3, boost_);
      rgb[1] = boost((dark(p.green[x], dark_) + a.green[x] + b.green[x]) / 3, boost_);
      rgb[2] = boost((dark(p.blue[x], dark_) + a.blue[x] + b.blue[x]) / 3, boost_);
      store_(x, y, rgb);
    }
  }

 private:
  StorePixel store_;
  int32_t width_;
  double dark_;
  double boost_;
};

}  // namespace

void literalProcess(FilterInstance instance, const PixelAccess* access) {
  const auto& settings = *static_cast<const Settings*>(instance);
  FormulaRows rows(*access, settings);
  walkFrame(settings, *access, rows);
}
