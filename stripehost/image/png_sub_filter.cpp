#include "png_sub_filter.h"

#include <hostkit/byte_shuffles.h>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#define STRIPEHOST_SHUFFLED_SUB_FILTER 1
#endif

namespace {

// Pixels [from, width) one by one, the pixel left of from taken from the planes.
template <size_t kChannels>
void filterOneByOne(const uint8_t* const* planes, size_t from, size_t width, uint8_t* to) noexcept {
  for (size_t c = 0; c < kChannels; ++c) {
    const uint8_t* const plane = planes[c];
    uint8_t left = from > 0 ? plane[from - 1] : 0;
    for (size_t x = from; x < width; ++x) {
      to[x * kChannels + c] = static_cast<uint8_t>(plane[x] - left);
      left = plane[x];
    }
  }
}

#ifdef STRIPEHOST_SHUFFLED_SUB_FILTER

// Lane i of the kChannels * 16 bytes of sixteen interleaved pixels, out of
// the sixteen bytes of one channel: which of them, or none (pshufb's zero).
template <size_t kChannels>
struct InterleaveMasks {
  alignas(16) int8_t lane[kChannels][kChannels][16];  // [output block][channel][lane]
  constexpr InterleaveMasks() : lane{} {
    for (size_t block = 0; block < kChannels; ++block)
      for (size_t c = 0; c < kChannels; ++c)
        for (size_t i = 0; i < 16; ++i) {
          const size_t at = 16 * block + i;
          lane[block][c][i] = at % kChannels == c ? static_cast<int8_t>(at / kChannels) : int8_t{-128};
        }
  }
};

// Each channel's sixteen differences are its bytes less the same bytes
// moved one pixel right, the last of the block before coming in at the
// left; the channels are then shuffled into place and or-ed together.
// Returns the pixels done.
template <size_t kChannels>
__attribute__((target("ssse3"))) size_t filterShuffled(const uint8_t* const* planes, size_t width,
                                                       uint8_t* to) noexcept {
  static constexpr InterleaveMasks<kChannels> kMasks{};
  __m128i masks[kChannels][kChannels];
  for (size_t block = 0; block < kChannels; ++block)
    for (size_t c = 0; c < kChannels; ++c)
      masks[block][c] = _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks.lane[block][c]));
  __m128i before[kChannels];
  for (__m128i& vector : before) vector = _mm_setzero_si128();
  size_t x = 0;
  for (; x + 16 <= width; x += 16) {
    __m128i difference[kChannels];
    for (size_t c = 0; c < kChannels; ++c) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes[c] + x));
      difference[c] = _mm_sub_epi8(bytes, _mm_alignr_epi8(bytes, before[c], 15));
      before[c] = bytes;
    }
    for (size_t block = 0; block < kChannels; ++block) {
      __m128i out = _mm_shuffle_epi8(difference[0], masks[block][0]);
      for (size_t c = 1; c < kChannels; ++c) out = _mm_or_si128(out, _mm_shuffle_epi8(difference[c], masks[block][c]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + kChannels * x + 16 * block), out);
    }
  }
  return x;
}

#endif

template <size_t kChannels>
void filterPixels(const uint8_t* const* planes, size_t width, uint8_t* to) noexcept {
  size_t done = 0;
#ifdef STRIPEHOST_SHUFFLED_SUB_FILTER
  if (canShuffleBytes()) done = filterShuffled<kChannels>(planes, width, to);
#endif
  filterOneByOne<kChannels>(planes, done, width, to);
}

}  // namespace

void subFilterRow(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const uint8_t* alpha, size_t width,
                  uint8_t* to) noexcept {
  *to++ = kPngFilterSub;
  const uint8_t* const planes[4] = {red, green, blue, alpha};
  if (alpha == nullptr)
    filterPixels<3>(planes, width, to);
  else
    filterPixels<4>(planes, width, to);
}
