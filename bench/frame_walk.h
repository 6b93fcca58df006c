// The order in which the filter visits rows and calls the host, apart from
// what it stores: the references below make the module's exact sequence of
// fetchLine and storePixel calls and differ only in the values they store.
// It is written apart from the renderer's own walk on purpose: the benchmark
// drives the built module file alone, and checks this walk against the
// module's calls one by one before timing; a shared walk would make that
// check hold by construction and would time the module against itself.
#pragma once

#include <cstdint>

#include <abi/pixel_access.h>
#include "bench_settings.h"

struct RowLines {
  const uint8_t* red;
  const uint8_t* green;
  const uint8_t* blue;
};

inline RowLines fetchRow(const PixelAccess& access, int64_t y) {
  const auto row = static_cast<int32_t>(y);
  return {access.fetchLine(ChannelRed, row), access.fetchLine(ChannelGreen, row),
          access.fetchLine(ChannelBlue, row)};
}

// Rows provides plain(y, in), band(y, in) and blend(y, p, a, b), each
// storing one whole row; a blend's value is boost((dark(p) + a + b) / 3).
// Settings the module cannot draw give plain rows, and blends without a
// plain row before them or reaching past the last row are skipped, as in
// the module.
template <class Rows>
void walkFrame(const Settings& settings, const PixelAccess& access, Rows& rows) {
  const int64_t height = access.height;
  const int64_t step = settings.stepSize;
  const int64_t thickness = settings.thickness;
  const bool drawsBands = step >= 1 && thickness >= 1;
  const int32_t mode = settings.softenMode;
  const bool softensAbove = drawsBands && (mode == 1 || mode == 3);
  const bool softensBelow = drawsBands && (mode == 2 || mode == 3);

  RowLines lastPlain{};
  bool seenPlain = false;
  int64_t y = 0;
  while (y < height) {
    if (!drawsBands || y % step != 0) {
      lastPlain = fetchRow(access, y);
      seenPlain = true;
      rows.plain(static_cast<int32_t>(y), lastPlain);
      ++y;
      continue;
    }
    if (softensAbove && seenPlain && y >= 3) {
      const RowLines twoUp = fetchRow(access, y - 2);
      const RowLines oneUp = fetchRow(access, y - 1);
      rows.blend(static_cast<int32_t>(y - 1), lastPlain, oneUp, twoUp);
    }
    const int64_t r = y - step + thickness;
    if (softensBelow && seenPlain && r >= 0 && r + 2 < height) {
      const RowLines first = fetchRow(access, r + 1);
      const RowLines second = fetchRow(access, r + 2);
      rows.blend(static_cast<int32_t>(r), lastPlain, second, first);
    }
    for (int64_t done = 0; done < thickness && y < height; ++done, ++y)
      rows.band(static_cast<int32_t>(y), fetchRow(access, y));
  }
}
