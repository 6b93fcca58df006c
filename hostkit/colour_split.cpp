/*
 * Splits interleaved pixels into separate red, green and blue planes. On x86 builds with GCC-style
 * extensions, splitColour first asks whether the processor can shuffle bytes, and if so hands the
 * pixels to the RGB or RGBA block routine. That routine returns how many pixels it finished, a
 * multiple of sixteen, and the plain loop carries on from there. Where shuffling is unavailable
 * the count stays zero and the plain loop does the whole job, so both routes must give identical
 * planes.
 */
#include "colour_split.h"

#include "byte_shuffles.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#define STRIPEWASH_SHUFFLED_SPLIT 1
#endif

namespace {

// The channel count is a template argument, so the stride is a compile-time constant; with 4 the
// fourth byte of each pixel is stepped over.
template <size_t kChannels>
void splitOneByOne(const uint8_t* pixels, size_t count, uint8_t* red, uint8_t* green, uint8_t* blue) noexcept {
  for (size_t x = 0; x < count; ++x) {
    red[x] = pixels[x * kChannels];
    green[x] = pixels[x * kChannels + 1];
    blue[x] = pixels[x * kChannels + 2];
  }
}

#ifdef STRIPEWASH_SHUFFLED_SPLIT

// A set high bit in a selector makes that output byte zero, so or-ing the three shuffles keeps the
// one byte really picked.
constexpr char kNone = -128;  // pshufb writes a zero

__attribute__((target("ssse3"))) inline __m128i gather(__m128i a, __m128i b, __m128i c, __m128i fromA, __m128i fromB,
                                                       __m128i fromC) noexcept {
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, fromA), _mm_shuffle_epi8(b, fromB)), _mm_shuffle_epi8(c, fromC));
}

// Sixteen RGB pixels are three loads; each plane's sixteen bytes gather from
// all three, so each is three shuffles or-ed together. The tail goes one by
// one. Returns the pixels done.
__attribute__((target("ssse3"))) size_t splitRgbShuffled(const uint8_t* pixels, size_t count, uint8_t* red,
                                                         uint8_t* green, uint8_t* blue) noexcept {
  const char n = kNone;
  // Selectors count within their own load: red of pixel 6 is byte 18 of the block, so byte 2 of b,
  // and lands in slot 6. At each slot exactly one of the three masks picks a byte.
  const __m128i redFromA = _mm_setr_epi8(0, 3, 6, 9, 12, 15, n, n, n, n, n, n, n, n, n, n);
  const __m128i redFromB = _mm_setr_epi8(n, n, n, n, n, n, 2, 5, 8, 11, 14, n, n, n, n, n);
  const __m128i redFromC = _mm_setr_epi8(n, n, n, n, n, n, n, n, n, n, n, 1, 4, 7, 10, 13);
  const __m128i greenFromA = _mm_setr_epi8(1, 4, 7, 10, 13, n, n, n, n, n, n, n, n, n, n, n);
  const __m128i greenFromB = _mm_setr_epi8(n, n, n, n, n, 0, 3, 6, 9, 12, 15, n, n, n, n, n);
  const __m128i greenFromC = _mm_setr_epi8(n, n, n, n, n, n, n, n, n, n, n, 2, 5, 8, 11, 14);
  const __m128i blueFromA = _mm_setr_epi8(2, 5, 8, 11, 14, n, n, n, n, n, n, n, n, n, n, n);
  const __m128i blueFromB = _mm_setr_epi8(n, n, n, n, n, 1, 4, 7, 10, 13, n, n, n, n, n, n);
  const __m128i blueFromC = _mm_setr_epi8(n, n, n, n, n, n, n, n, n, n, 0, 3, 6, 9, 12, 15);
  size_t x = 0;
  // Only whole blocks enter, so the 48 bytes loaded never pass the last pixel: a count of 40 stops
  // at x = 32 and leaves 8.
  for (; x + 16 <= count; x += 16) {
    const uint8_t* const from = pixels + 3 * x;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(red + x), gather(a, b, c, redFromA, redFromB, redFromC));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(green + x), gather(a, b, c, greenFromA, greenFromB, greenFromC));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(blue + x), gather(a, b, c, blueFromA, blueFromB, blueFromC));
  }
  return x;
}

// Sixteen RGBA pixels are four loads of four; each is shuffled into its
// four reds, greens, blues and alphas, and the four loads are transposed.
__attribute__((target("ssse3"))) size_t splitRgbaShuffled(const uint8_t* pixels, size_t count, uint8_t* red,
                                                          uint8_t* green, uint8_t* blue) noexcept {
  const __m128i byChannel = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  size_t x = 0;
  for (; x + 16 <= count; x += 16) {
    const uint8_t* const from = pixels + 4 * x;
    __m128i quarter[4];
    for (int i = 0; i < 4; ++i)
      quarter[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * i)), byChannel);
    // Each quarter now holds four reds, four greens, four blues, four alphas; interleaving 32-bit
    // groups puts reds 0-7 beside greens 0-7.
    const __m128i redGreenLow = _mm_unpacklo_epi32(quarter[0], quarter[1]);
    const __m128i blueAlphaLow = _mm_unpackhi_epi32(quarter[0], quarter[1]);
    const __m128i redGreenHigh = _mm_unpacklo_epi32(quarter[2], quarter[3]);
    const __m128i blueAlphaHigh = _mm_unpackhi_epi32(quarter[2], quarter[3]);
    // Joining the low halves gives reds 0-15, the high halves greens 0-15; the alpha halves are
    // never stored.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(red + x), _mm_unpacklo_epi64(redGreenLow, redGreenHigh));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(green + x), _mm_unpackhi_epi64(redGreenLow, redGreenHigh));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(blue + x), _mm_unpacklo_epi64(blueAlphaLow, blueAlphaHigh));
  }
  return x;
}

#endif

}  // namespace

void splitColour(const uint8_t* pixels, size_t count, size_t channels, uint8_t* red, uint8_t* green,
                 uint8_t* blue) noexcept {
  size_t done = 0;
#ifdef STRIPEWASH_SHUFFLED_SPLIT
  // The block routines are compiled for SSSE3 regardless of build flags, so they may run only
  // after this check.
  if (canShuffleBytes())
    done = channels == 4 ? splitRgbaShuffled(pixels, count, red, green, blue)
                         : splitRgbShuffled(pixels, count, red, green, blue);
#endif
  const uint8_t* const rest = pixels + done * channels;
  if (channels == 4)
    splitOneByOne<4>(rest, count - done, red + done, green + done, blue + done);
  else
    splitOneByOne<3>(rest, count - done, red + done, green + done, blue + done);
}
