// Raw frames of one fixed size from a file descriptor to another, each
// filtered in place on one of several workers. Reading, filtering and
// writing overlap; frames come out in the order they went in; memory stays
// at a few frames per worker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct PipelineEnd {
  enum Kind {
    Finished,      // the input ended after a whole frame, every frame written
    ShortFrame,    // the input ended inside a frame; every whole frame written
    ReadFailed,
    FrameFailed,   // the filter rejected a frame; every earlier frame written
    OutputClosed,  // the reader of the output went away
    WriteFailed,
    Interrupted,   // stopStream became readable
    NotStarted,    // no worker could be set up; nothing read
  } kind = Finished;
  uint64_t framesWritten = 0;
  uint64_t bytesRead = 0;  // all the input gave, when it ended or failed
  std::string error;  // what went wrong, naming the frame when there is one
};

struct PipelineOptions {
  int input;
  int output;
  size_t frameBytes;
  unsigned workers;
  int stopStream;  // polled beside the input: readable means stop; -1 for none
};

// Filters one frame in place on the worker's own thread; false with a
// message rejects the frame. Worker numbers run from 0 to workers - 1.
using FrameWork = std::function<bool(unsigned worker, uint8_t* frame, std::string& error)>;

// Frames the pipeline holds in memory at once for this many workers.
size_t framesInFlight(unsigned workers);

PipelineEnd runFramePipeline(const PipelineOptions& options, const FrameWork& work);
