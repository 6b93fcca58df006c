// What one worker of a batch keeps from frame to frame: its share of the
// memory budget, its frame host with the output planes (for frames of their
// size), the encoder's pieces (for frames of the same size or smaller), and
// what the allocator keeps of the planes the reader frees (keepFreedFrames):
// the next frame writes into pages already there instead of faulting in
// fresh ones. The share covers what is kept; a worker lets it
// all go before it waits for room, so no two workers wait on each other,
// and after a frame when another worker waits.
#pragma once

#include <stripehost/image/png_image_data.h>

#include <cstdint>

#include "encode_as_stored.h"
#include "memory_budget.h"

// Frees of frame-sized blocks kept by the allocator for the next frame's,
// up to about bytes in all, instead of given back to the system at once.
void keepFreedFrames(uint64_t bytes);
// Frees give their memory back to the system at once, as by default.
void stopKeepingFreedFrames();

class WorkerMemory {
 public:
  explicit WorkerMemory(MemoryBudget& budget) : budget_(budget) {}
  ~WorkerMemory() { release(); }
  WorkerMemory(const WorkerMemory&) = delete;
  WorkerMemory& operator=(const WorkerMemory&) = delete;

  // At least bytes of the budget held for the next frame, waiting for room
  // if need be; false at once when bytes are more than the whole budget.
  bool hold(uint64_t bytes);
  // After a frame: everything let go if another worker waits for room.
  void frameDone();
  // Frees what is kept; with the allocator's too when another frame needs the room.
  void release(bool toTheSystem = false) noexcept;

  // The worker's frame host, whose output planes it keeps (planar_frame.h).
  EncodingFrameHost& host() { return host_; }
  ImageDataEncoder& encoder() { return encoder_; }

 private:
  MemoryBudget& budget_;
  uint64_t share_ = 0;
  EncodingFrameHost host_;
  ImageDataEncoder encoder_;
};
