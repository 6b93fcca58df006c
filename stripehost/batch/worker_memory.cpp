#include "worker_memory.h"

#include <algorithm>
#include <climits>
#ifdef __GLIBC__
#include <malloc.h>
#endif

void keepFreedFrames(uint64_t bytes) {
#ifdef __GLIBC__
  // Blocks up to the largest the allocator takes from its own heaps (a 4K
  // frame's planes are 8 MB each) are no longer mapped afresh each time,
  // and a heap keeps this much free before it trims.
  constexpr int kLargestHeapBlock = 32 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<uint64_t>(bytes, INT_MAX)));
#else
  (void)bytes;
#endif
}

bool WorkerMemory::hold(uint64_t bytes) {
  if (bytes > budget_.total()) return false;
  if (share_ >= bytes) return true;
  if (budget_.tryAcquire(bytes - share_)) {
    share_ = bytes;
    return true;
  }
  release(true);
  budget_.acquire(bytes);
  share_ = bytes;
  return true;
}

void WorkerMemory::frameDone() {
  if (budget_.waitedFor()) release(true);
}

void WorkerMemory::release(bool toTheSystem) noexcept {
  encoder_.release();
  host_.layout().attach(PlanarImage());
#ifdef __GLIBC__
  if (toTheSystem) malloc_trim(0);
#else
  (void)toTheSystem;
#endif
  if (share_ > 0) budget_.release(share_);
  share_ = 0;
}
