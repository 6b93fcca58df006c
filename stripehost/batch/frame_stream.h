// Raw video frames from one file descriptor to another through the module,
// each filtered in place by a worker with its own copy of the settings and
// a frame host of its own, in the order they came.
#pragma once

#include <hostkit/filter_api.h>

#include <cstdint>
#include <functional>

#include "frame_pipeline.h"

struct StreamFormat {
  int32_t width = 0;
  int32_t height = 0;
  int channels = 3;  // 3 RGB, 4 RGBA

  size_t frameBytes() const {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels);
  }
};

// At most asked workers, and fewer when their frames would hold over the
// memory budget (half the machine's): large frames with many workers run
// slower instead of running out.
unsigned streamWorkersThatFit(unsigned asked, const StreamFormat& format);

// Sees one frame as it came in, before it is filtered, once per stream.
using FrameLook = std::function<void(const uint8_t* frame)>;

// Throws std::bad_alloc when the workers' memory cannot be had.
PipelineEnd filterStream(const FilterApi& api, FilterInstance configured, const StreamFormat& format, unsigned workers,
                         int input, int output, int stopFd, const FrameLook& lookAtOne = {});
