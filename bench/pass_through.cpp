#include "pass_through.h"

#include "frame_walk.h"

namespace {

class CopiedRows {
 public:
  explicit CopiedRows(const PixelAccess& access) : store_(access.storePixel), width_(access.width) {}

  void plain(int32_t y, const RowLines& in) const { copy(y, in); }
  void band(int32_t y, const RowLines& in) const { copy(y, in); }
  // a is in(y) for the above blend; the below blend does not fetch its own
  // row, and a is the row two under it.
  void blend(int32_t y, const RowLines&, const RowLines& a, const RowLines&) const { copy(y, a); }

 private:
  void copy(int32_t y, const RowLines& in) const {
    uint8_t rgb[3];
    for (int32_t x = 0; x < width_; ++x) {
      rgb[0] = in.red[x];
      rgb[1] = in.green[x];
      rgb[2] = in.blue[x];
      store_(x, y, rgb);
    }
  }

  StorePixel store_;
  int32_t width_;
};

}  // namespace

void passThroughProcess(FilterInstance instance, const PixelAccess* access) {
  CopiedRows rows(*access);
  walkFrame(*static_cast<const Settings*>(instance), *access, rows);
}
