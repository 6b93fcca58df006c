#include "worker_memory.h"

#include <algorithm>
#include <climits>
#ifdef __GLIBC__
#include <malloc.h>
#endif

// Under a sanitizer malloc is the sanitizer's: glibc's heaps are never set
// up, and the first trims, made by several workers at once, race to set them
// up and fault.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define STRIPEHOST_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define STRIPEHOST_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__GLIBC__) && !defined(STRIPEHOST_SANITIZER_ALLOCATOR)
#define STRIPEHOST_GLIBC_ALLOCATOR 1
#endif

void keepFreedFrames(uint64_t bytes) {
#ifdef STRIPEHOST_GLIBC_ALLOCATOR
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

void stopKeepingFreedFrames() {
#ifdef STRIPEHOST_GLIBC_ALLOCATOR
  constexpr int kDefaultTrimThreshold = 128 << 10;  // glibc's own
  mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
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
#ifdef STRIPEHOST_GLIBC_ALLOCATOR
  if (toTheSystem) malloc_trim(0);
#else
  (void)toTheSystem;
#endif
  if (share_ > 0) budget_.release(share_);
  share_ = 0;
}
