#include "planar_frame.h"

#include <algorithm>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// Every line of a frame without pixels: there is nothing to read in it.
const uint8_t kNoPixels[1] = {0};

// A zeroed plane. Its pages are first touched here, one fault each. Planes
// made for one frame mostly reuse memory the process freed a frame ago: on
// Linux, asking for huge pages makes a 4K frame's 6,000 faults a dozen, a
// third of the cost of a frame's stores. Planes kept from frame to frame
// are touched once, in pages fresh from the kernel, which on a virtual
// machine that hands free memory back to its host come dearer as huge
// pages (about 40 ms for a 4K frame's, against 10 ms as small ones).
void makePlane(std::vector<uint8_t>& plane, size_t size, bool hugePages) {
  plane.reserve(size);
#ifdef __linux__
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  const auto begin = (reinterpret_cast<uintptr_t>(plane.data()) + kHugePage - 1) & ~(kHugePage - 1);
  const auto end = (reinterpret_cast<uintptr_t>(plane.data()) + size) & ~(kHugePage - 1);
  if (hugePages && end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)hugePages;
#endif
  plane.resize(size);
}

}  // namespace

PlanarFrame::PlanarFrame(const PlanarImage& input, int32_t declaredWidth, int32_t declaredHeight, RowGate* arriving)
    : width_(declaredWidth),
      height_(declaredHeight),
      arriving_(arriving),
      stride_(static_cast<size_t>(std::max(input.width, 0))) {
  image_.width = input.width;
  image_.height = input.height;
  const size_t pixels = stride_ * static_cast<size_t>(std::max(input.height, 0));
  for (int c = 0; c < 3; ++c) makePlane(image_.channel(c), pixels, /*hugePages=*/true);  // for this frame alone
  pointAt(input);
}

void PlanarFrame::attach(const PlanarImage& input, RowGate* arriving) {
  width_ = input.width;
  height_ = input.height;
  arriving_ = arriving;
  stride_ = static_cast<size_t>(std::max(input.width, 0));
  const size_t pixels = stride_ * static_cast<size_t>(std::max(input.height, 0));
  earlierFrame_ = holdsOutputFor(input.width, input.height);
  if (!earlierFrame_) {
    image_ = PlanarImage();
    image_.width = input.width;
    image_.height = input.height;
    for (int c = 0; c < 3; ++c) makePlane(image_.channel(c), pixels, /*hugePages=*/false);  // kept
  }
  image_.alpha = std::vector<uint8_t>();
  pointAt(input);
}

void PlanarFrame::pointAt(const PlanarImage& input) {
  for (int c = 0; c < 3; ++c) {
    // A plane still arriving holds no pixels yet, but its room is there.
    input_[c] = input.channel(c).data() != nullptr ? input.channel(c).data() : kNoPixels;
    output_[c] = image_.channel(c).data();
  }
}
