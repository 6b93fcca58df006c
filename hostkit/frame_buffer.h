// Memory for whole frames, held for a run and reused frame after frame:
// left uninitialised (every byte is written before it is read) and backed
// by huge pages where the system offers them, so first touching tens of
// megabytes costs a few page faults instead of thousands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

struct FrameBufferRelease {
  std::align_val_t alignment;
  void operator()(uint8_t* bytes) const noexcept { ::operator delete(bytes, alignment); }
};

using FrameBuffer = std::unique_ptr<uint8_t[], FrameBufferRelease>;

// Throws std::bad_alloc when there is no memory for it.
FrameBuffer makeFrameBuffer(size_t bytes);
