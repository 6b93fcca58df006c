#include "worker_memory.h"

bool WorkerMemory::hold(uint64_t bytes) {
  if (bytes > budget_.total()) return false;
  if (share_ >= bytes) return true;
  if (budget_.tryAcquire(bytes - share_)) {
    share_ = bytes;
    return true;
  }
  release();
  budget_.acquire(bytes);
  share_ = bytes;
  return true;
}

void WorkerMemory::frameDone() {
  if (budget_.waitedFor()) release();
}

void WorkerMemory::release() noexcept {
  encoder_.release();
  planes_.reset();
  planeBytes_ = 0;
  if (share_ > 0) budget_.release(share_);
  share_ = 0;
}

void WorkerMemory::outputPlanes(int32_t width, int32_t height, uint8_t* planes[3]) {
  const size_t plane = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (planeBytes_ < 3 * plane) {
    planes_.reset();
    planeBytes_ = 0;
    planes_ = makeFrameBuffer(3 * plane);
    planeBytes_ = 3 * plane;
  }
  for (int c = 0; c < 3; ++c) planes[c] = planes_.get() + c * plane;
}
