/*
 * Runs raw frames through the filter with one instance and one frame host per worker. Both lists
 * are indexed by worker number and outlive the pipeline, which joins its threads before it
 * returns.
 */
#include "frame_stream.h"

#include <hostkit/frame_filter.h>

#include <memory>
#include <mutex>
#include <vector>

#include "memory_budget.h"
#include "worker_instances.h"

unsigned streamWorkersThatFit(unsigned asked, const StreamFormat& format) {
  const double budget = static_cast<double>(defaultMemoryBudget());
  const double frame = static_cast<double>(format.frameBytes());
  const double planes = static_cast<double>(InterleavedFrame::planeBytes(format.width, format.height));
  // Lowered until workers + 4 frames plus the planes of each worker fit, stopping at one even if
  // that is still over. With frame and planes at 6 each and a budget of 60, 4 workers need 72 and
  // 3 need 60, so 3 run.
  unsigned workers = asked;
  while (workers > 1 && static_cast<double>(framesInFlight(workers)) * frame + workers * planes > budget) --workers;
  return workers;
}

PipelineEnd filterStream(const FilterApi& api, FilterInstance configured, const StreamFormat& format, unsigned workers,
                         int input, int output, int stopFd, const FrameLook& lookAtOne) {
  WorkerInstances instances(api, configured, workers);
  if (instances.get().empty()) {
    PipelineEnd end;
    end.kind = PipelineEnd::NotStarted;
    end.error = "the module's create gave no instance";
    return end;
  }
  std::vector<std::unique_ptr<InterleavedFrameHost>> hosts;
  for (size_t i = 0; i < instances.get().size(); ++i)
    hosts.push_back(std::make_unique<InterleavedFrameHost>(format.width, format.height, format.channels));
  std::once_flag looked;
  const FrameWork filter = [&](unsigned worker, uint8_t* frame, std::string& why) {
    // Other workers wait here until the look returns; it gets whichever frame arrives first, not
    // necessarily frame 1.
    if (lookAtOne) std::call_once(looked, lookAtOne, frame);
    return filterInPlace(*hosts[worker], api, instances.get()[worker], frame, why);
  };
  return runFramePipeline({input, output, format.frameBytes(), static_cast<unsigned>(instances.get().size()), stopFd},
                          filter);
}
