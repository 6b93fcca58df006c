#include "png_unfilter.h"

#include <cstdlib>

namespace {

// Up has no dependence along the row, so the compiler makes it wide; the
// others depend on the pixel to the left, and are written a pixel at a time
// so that its channels go together.
void up(uint8_t* row, const uint8_t* above, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<uint8_t>(row[i] + above[i]);
}

template <unsigned N>
void sub(uint8_t* row, size_t bytes) {
  for (size_t i = N; i < bytes; i += N)
    for (unsigned c = 0; c < N; ++c) row[i + c] = static_cast<uint8_t>(row[i + c] + row[i + c - N]);
}

template <unsigned N>
void average(uint8_t* row, const uint8_t* above, size_t bytes) {
  for (unsigned c = 0; c < N; ++c) row[c] = static_cast<uint8_t>(row[c] + (above[c] >> 1));
  for (size_t i = N; i < bytes; i += N)
    for (unsigned c = 0; c < N; ++c)
      row[i + c] = static_cast<uint8_t>(row[i + c] + ((unsigned{row[i + c - N]} + above[i + c]) >> 1));
}

// The neighbour nearest to left + above - upper left, ties to left, then
// above; branch-free.
inline int paethPredictor(int left, int up, int upperLeft) {
  const int towardsLeft = std::abs(up - upperLeft);  // |p - left|
  const int towardsUp = std::abs(left - upperLeft);  // |p - up|
  const int towardsUpperLeft = std::abs(left + up - 2 * upperLeft);
  const int upOrUpperLeft = towardsUp <= towardsUpperLeft ? up : upperLeft;
  return towardsLeft <= towardsUp && towardsLeft <= towardsUpperLeft ? left : upOrUpperLeft;
}

template <unsigned N>
void paeth(uint8_t* row, const uint8_t* above, size_t bytes) {
  // The first pixel has neither left nor upper left: above predicts it.
  for (unsigned c = 0; c < N; ++c) row[c] = static_cast<uint8_t>(row[c] + above[c]);
  int left[N], upperLeft[N];
  for (unsigned c = 0; c < N; ++c) left[c] = row[c], upperLeft[c] = above[c];
  for (size_t i = N; i < bytes; i += N) {
    for (unsigned c = 0; c < N; ++c) {
      const int up = above[i + c];
      const int value = static_cast<uint8_t>(row[i + c] + paethPredictor(left[c], up, upperLeft[c]));
      row[i + c] = static_cast<uint8_t>(value);
      left[c] = value;
      upperLeft[c] = up;
    }
  }
}

template <unsigned N>
void unfilter(uint8_t filter, uint8_t* row, const uint8_t* above, size_t bytes) {
  switch (filter) {
    case kPngFilterSub:
      sub<N>(row, bytes);
      break;
    case kPngFilterUp:
      up(row, above, bytes);
      break;
    case kPngFilterAverage:
      average<N>(row, above, bytes);
      break;
    case kPngFilterPaeth:
      paeth<N>(row, above, bytes);
      break;
    default:
      break;
  }
}

}  // namespace

void unfilterRow(uint8_t filter, uint8_t* row, const uint8_t* above, size_t bytes, unsigned pixelBytes) {
  if (pixelBytes == 4)
    unfilter<4>(filter, row, above, bytes);
  else
    unfilter<3>(filter, row, above, bytes);
}
