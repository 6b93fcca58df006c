#include "frame_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

void FrameBufferRelease::operator()(uint8_t* bytes) const noexcept { std::free(bytes); }

FrameBuffer makeFrameBuffer(size_t bytes) {
  // Whole huge pages, aligned to them, for a buffer big enough to use one.
  const bool huge = bytes >= kHugePage;
  const size_t alignment = huge ? kHugePage : alignof(std::max_align_t);
  const size_t rounded = (std::max<size_t>(bytes, 1) + alignment - 1) / alignment * alignment;
  void* memory = std::aligned_alloc(alignment, rounded);
  if (memory == nullptr) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (huge) madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  return FrameBuffer(static_cast<uint8_t*>(memory));
}
