// A batch of frames rendered through the module in parallel: each worker
// decodes, filters with its own instance and encodes one frame at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <hostkit/filter_api.h>
#include <stripehost/image/sample_conversion.h>

struct RenderJob {
  std::string input;
  std::string output;
  std::string refusal;  // set when the job must not run, e.g. it would overwrite an input
};

struct RenderOptions {
  uint64_t maxPixels;
  int compressionLevel;
  unsigned workers;
  uint64_t maxMemory;  // bytes all workers' frames may hold at once
  unsigned encodeThreads = 0;  // per frame; 0: the cores the workers leave
  bool quiet = false;          // errors only: no progress bar, no notes on conversions
  FloatTransfer floatTransfer = FloatTransfer::Srgb;  // how float samples become 8 bits
  int quality = 0;                                    // JPEG quality; 0: the writer's default
};

struct StageSeconds {
  double decode = 0, process = 0, encode = 0;  // summed over the workers
};

struct BatchResult {
  size_t written = 0;
  size_t failed = 0;
  double seconds = 0;  // wall clock, whole batch
  StageSeconds stages;
};

// Renders every job with settings copied from configured. Instances for
// the workers are made and released on the calling thread, so the module
// sees only process calls, each on its own instance, running at once.
// Each failure is reported on standard error naming its file.
BatchResult renderBatch(const FilterApi& api, FilterInstance configured, const std::vector<RenderJob>& jobs,
                        const RenderOptions& options);
