#include "frame_buffer.h"

#include <algorithm>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

FrameBuffer makeFrameBuffer(size_t bytes) {
  // Whole huge pages, aligned to them, for a buffer big enough to use one.
  const bool huge = bytes >= kHugePage;
  const size_t alignment = huge ? kHugePage : alignof(std::max_align_t);
  const size_t rounded = (std::max<size_t>(bytes, 1) + alignment - 1) / alignment * alignment;
  void* const memory = ::operator new(rounded, std::align_val_t(alignment));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (huge) madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  return FrameBuffer(static_cast<uint8_t*>(memory), FrameBufferRelease{std::align_val_t(alignment)});
}
