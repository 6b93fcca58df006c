#include "scanline_renderer.h"

#include <cstdint>

#include "frame_tables.h"

namespace stripewash {

namespace {

struct FetchedRow {
  const uint8_t* red;
  const uint8_t* green;
  const uint8_t* blue;
};

// A blend whose P and a are one line: boost((dark(a) + a + b) / 3) through
// indexSameLine. Kept out of line: inlined, its pointers leave the frame
// walk's row loops short of registers, and those ran a few percent slower.
// The lines are copied out of the records, which storePixel could change
// for all the compiler knows, so that they are not read again per pixel.
__attribute__((noinline)) void storeSameLineBlend(StorePixel store, int32_t row, int32_t width, const FetchedRow& a,
                                                   const FetchedRow& b, const uint32_t* indexSameLine,
                                                   const uint8_t* blend) noexcept {
  const uint8_t *aRed = a.red, *aGreen = a.green, *aBlue = a.blue;
  const uint8_t *bRed = b.red, *bGreen = b.green, *bBlue = b.blue;
  uint8_t rgb[3];
  for (int32_t x = 0; x < width; ++x) {
    rgb[0] = blend[indexSameLine[aRed[x]] + bRed[x]];
    rgb[1] = blend[indexSameLine[aGreen[x]] + bGreen[x]];
    rgb[2] = blend[indexSameLine[aBlue[x]] + bBlue[x]];
    store(x, row, rgb);
  }
}

class RowStore {
 public:
  RowStore(const PixelAccess& access, const FrameTables& tables) noexcept
      : access_(access), tables_(tables), width_(access.width) {}

  FetchedRow fetch(int64_t y) const noexcept {
    const auto row = static_cast<int32_t>(y);
    FetchedRow lines;
    lines.red = access_.fetchLine(ChannelRed, row);
    lines.green = access_.fetchLine(ChannelGreen, row);
    lines.blue = access_.fetchLine(ChannelBlue, row);
    return lines;
  }

  // Stores row y as map[in(y)] per channel: plain and band rows.
  void storeMapped(int64_t y, const FetchedRow& in, const uint8_t* map) const noexcept {
    const auto row = static_cast<int32_t>(y);
    const StorePixel store = access_.storePixel;
    uint8_t rgb[3];
    for (int32_t x = 0; x < width_; ++x) {
      rgb[0] = map[in.red[x]];
      rgb[1] = map[in.green[x]];
      rgb[2] = map[in.blue[x]];
      store(x, row, rgb);
    }
  }

  // Stores row y as boost((dark(P) + a + b) / 3) per channel.
  void storeBlend(int64_t y, const FetchedRow& p, const FetchedRow& a, const FetchedRow& b) const noexcept {
    const auto row = static_cast<int32_t>(y);
    const StorePixel store = access_.storePixel;
    uint8_t rgb[3];
    // P is the row above the band, and so is a in most blends: when the host
    // hands out the same line for both, one read serves both terms, which
    // saves a line's memory traffic in the dearest loop of the frame.
    if (tables_.blendByTable && p.red == a.red && p.green == a.green && p.blue == a.blue) {
      storeSameLineBlend(store, row, width_, a, b, tables_.blendIndexSameLine, tables_.blend);
      return;
    }
    if (tables_.blendByTable) {
      const uint32_t* index = tables_.blendIndex;
      const uint8_t* blend = tables_.blend;
      for (int32_t x = 0; x < width_; ++x) {
        rgb[0] = blend[index[p.red[x]] + a.red[x] + b.red[x]];
        rgb[1] = blend[index[p.green[x]] + a.green[x] + b.green[x]];
        rgb[2] = blend[index[p.blue[x]] + a.blue[x] + b.blue[x]];
        store(x, row, rgb);
      }
      return;
    }
    for (int32_t x = 0; x < width_; ++x) {
      rgb[0] = tables_.computedBlend(p.red[x], a.red[x], b.red[x]);
      rgb[1] = tables_.computedBlend(p.green[x], a.green[x], b.green[x]);
      rgb[2] = tables_.computedBlend(p.blue[x], a.blue[x], b.blue[x]);
      store(x, row, rgb);
    }
  }

 private:
  const PixelAccess& access_;
  const FrameTables& tables_;
  const int32_t width_;
};

}  // namespace

void renderFrame(const LineSettings& settings, const PixelAccess& access) noexcept {
  if (access.height <= 0) return;
  const FrameTables tables(settings);
  const RowStore rows(access, tables);

  // 64-bit row arithmetic: no setting can overflow y - stepSize + thickness.
  const int64_t height = access.height;
  const int64_t step = settings.stepSize;
  const int64_t thickness = settings.thickness;
  const bool drawsBands = step >= 1 && thickness >= 1;
  const int32_t mode = settings.softenMode;
  const bool softensAbove = drawsBands && (mode == SoftenAbove || mode == SoftenBoth);
  const bool softensBelow = drawsBands && (mode == SoftenBelow || mode == SoftenBoth);

  FetchedRow lastPlain{};
  bool seenPlain = false;
  int64_t y = 0;
  while (y < height) {
    if (!drawsBands || y % step != 0) {
      lastPlain = rows.fetch(y);
      seenPlain = true;
      rows.storeMapped(y, lastPlain, tables.plain);
      ++y;
      continue;
    }
    if (softensAbove && seenPlain && y >= 3) {
      const FetchedRow twoUp = rows.fetch(y - 2);
      const FetchedRow oneUp = rows.fetch(y - 1);
      rows.storeBlend(y - 1, lastPlain, oneUp, twoUp);
    }
    if (softensBelow && seenPlain && y >= step - thickness) {
      const int64_t r = y - step + thickness;
      if (r + 2 < height) {
        const FetchedRow first = rows.fetch(r + 1);
        const FetchedRow second = rows.fetch(r + 2);
        rows.storeBlend(r, lastPlain, second, first);
      }
    }
    for (int64_t done = 0; done < thickness && y < height; ++done, ++y) {
      rows.storeMapped(y, rows.fetch(y), tables.band);
    }
  }
}

}  // namespace stripewash
