#include "render_batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <thread>

#include "encode_as_stored.h"
#include "memory_budget.h"
#include <stripehost/image/frame_file.h>
#include <stripehost/image/frame_writer.h>
#include <stripehost/process/usable_cores.h>
#include <stripehost/terminal/progress_bar.h>
#include "worker_instances.h"
#include "worker_memory.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Shared by the workers of one batch.
class BatchState {
 public:
  BatchState(const std::vector<RenderJob>& batchJobs, const RenderOptions& batchOptions)
      : jobs(batchJobs), options(batchOptions), progress(batchJobs.size(), !batchOptions.quiet), budget(batchOptions.maxMemory) {}

  const std::vector<RenderJob>& jobs;
  const RenderOptions& options;
  ProgressBar progress;
  MemoryBudget budget;
  std::atomic<size_t> next{0};
  std::atomic<size_t> failed{0};

  void fail(const RenderJob& job, const std::string& why) {
    progress.say("stripehost render: " + job.input + ": " + why);
    ++failed;
    progress.advance(true);
  }

  // Says each kind of conversion once per batch, not once per frame.
  void noteConversion(const RenderJob& job, const std::string& from, bool alpha) {
    if (options.quiet) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!conversionsSaid_.insert(from).second) return;
    progress.say("stripehost render: " + job.input + " is " + from +
                 "; frames like it are converted to 8-bit RGB" + (alpha ? " with alpha" : "") + " for the filter");
  }

  // Says once per batch each kind of thing an output could not hold, or
  // an input held that is left out.
  void noteOnce(const RenderJob& job, const std::string& what) {
    if (options.quiet) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!notesSaid_.insert(what).second) return;
    progress.say("stripehost render: " + job.input + ": " + what);
  }

  void addTimes(const StageSeconds& times) {
    std::lock_guard<std::mutex> lock(mutex_);
    stages.decode += times.decode;
    stages.process += times.process;
    stages.encode += times.encode;
  }

  StageSeconds stages;

 private:
  std::mutex mutex_;
  std::set<std::string> conversionsSaid_;
  std::set<std::string> notesSaid_;
};

// Joins on every way out of the scope, since destroying a std::thread that is still joinable ends
// the program.
struct JoinOnExit {
  std::thread& thread;
  ~JoinOnExit() {
    if (thread.joinable()) thread.join();
  }
};

// The encoder's pieces read the frame's planes: they end before the planes do.
struct AbandonOnExit {
  ImageDataEncoder& encoder;
  ~AbandonOnExit() { encoder.abandon(); }
};

// input's rows through the module into the worker's own output planes, kept
// from frame to frame. For a PNG output each piece of rows is compressed as
// soon as the module has moved past it, its alpha read from the input's plane.
bool filterKept(const FilterApi& api, FilterInstance instance, const PlanarImage& input, RowGate& arriving,
                WorkerMemory& memory, ImageDataEncoder* encoder, bool alpha, const ImageDataOptions& options,
                std::string& error) {
  EncodingFrameHost& host = memory.host();
  host.layout().attach(input, &arriving);
  const PlanarImage& output = host.layout().output();
  if (encoder != nullptr)
    encoder->begin({input.width, input.height, output.red.data(), output.green.data(), output.blue.data(),
                    alpha ? input.alpha.data() : nullptr},
                   options, &arriving);
  host.encodeInto(encoder);
  host.run(api, instance);
  if (input.height > 0) arriving.waitFor(input.height - 1);
  if (host.verdict().kept()) return true;
  error = host.verdict().problem();
  return false;
}

void renderOne(const FilterApi& api, FilterInstance instance, const RenderJob& job, BatchState& batch,
               WorkerMemory& memory, StageSeconds& times) {
  if (!job.refusal.empty()) {
    batch.fail(job, job.refusal);
    return;
  }
  std::string error;
  FrameReader reader;
  Clock::time_point start = Clock::now();
  if (!reader.open(job.input, {batch.options.maxPixels, batch.options.floatTransfer, batch.options.encodeThreads},
                   error)) {
    times.decode += secondsSince(start);
    batch.fail(job, error);
    return;
  }
  times.decode += secondsSince(start);
  // The worker's output planes are this frame's only if it is of their size;
  // others are given back before the frame's memory is counted.
  if (!memory.host().layout().holdsOutputFor(reader.width(), reader.height()))
    memory.host().layout().attach(PlanarImage());
  // What the reader holds beyond the planes, and as much again for the
  // writer's rows and extra channels; and what the library's reader holds.
  const uint64_t needed = frameMemory(reader.width(), reader.height(), reader.hasAlpha()) + 2 * reader.heldBytes() +
                          reader.libraryHeldBytes();
  if (!memory.hold(needed)) {
    batch.fail(job, "a frame of " + std::to_string(reader.width()) + " x " + std::to_string(reader.height()) +
                        " pixels needs about " + std::to_string(needed >> 20) + " MB, more than the limit of " +
                        std::to_string(batch.budget.total() >> 20) + " MB (--max-memory)");
    return;
  }
  DecodedFrame decoded;
  start = Clock::now();
  if (!reader.begin(decoded, error)) {
    times.decode += secondsSince(start);
    batch.fail(job, error);
    return;
  }
  // PNG is written as the module stores its rows; other formats once it is done.
  const bool toPng = outputFormatFor(job.output, decoded.origin) == kPngFormat;
  // The module filters the rows while the later ones are still decoded.
  RowGate arriving(reader.height());
  std::string readError;
  bool read = false;
  double decodeSeconds = 0;
  const auto decodeAll = [&]() noexcept {
    try {
      read = reader.decodeRows(decoded, readError, &arriving);
    } catch (...) {
      read = false;  // said below: the message could not be made here either
    }
    arriving.openAll();  // whatever happened, no fetch waits forever
    decodeSeconds = secondsSince(start);
  };
  std::thread decoder;
  try {
    decoder = std::thread(decodeAll);
  } catch (const std::system_error&) {
    decodeAll();  // no thread to spare: the rows are all there before filtering
  }
  const JoinOnExit joined{decoder};  // before anything that throws leaves
  const AbandonOnExit encoded{memory.encoder()};
  const FrameWriteOptions writing{{batch.options.compressionLevel, batch.options.encodeThreads},
                                  batch.options.quality,
                                  batch.options.floatTransfer};
  const Clock::time_point filterStart = Clock::now();
  const bool processed =
      filterKept(api, instance, decoded.image, arriving, memory, toPng ? &memory.encoder() : nullptr, reader.hasAlpha(),
                 {writing.png.compressionLevel, std::max(1u, writing.png.threads)}, error);
  times.process += secondsSince(filterStart);  // with the waits for rows still being decoded
  if (decoder.joinable()) decoder.join();
  times.decode += decodeSeconds;
  if (!read) {
    batch.fail(job, readError.empty() ? "out of memory" : readError);
    return;
  }
  if (!decoded.convertedFrom.empty()) batch.noteConversion(job, decoded.convertedFrom, !decoded.image.alpha.empty());
  if (const std::string note = reader.note(); !note.empty()) batch.noteOnce(job, note);
  if (!processed) {
    batch.fail(job, error);
    return;
  }
  PlanarImage& filtered = memory.host().layout().output();
  // PNG's encoding reads the input's alpha where it is.
  if (!toPng) {
    filtered.alpha = std::move(decoded.image.alpha);  // the filter never sees alpha: it passes through
    decoded.image = PlanarImage();                    // the input's memory back before encoding
  }

  start = Clock::now();
  std::string lost;
  const bool written = toPng ? writeEncodedPngFrame(job.output, memory.encoder(), decoded, lost, error)
                             : writeFrame(job.output, filtered, decoded, writing, lost, error);
  times.encode += secondsSince(start);
  if (!lost.empty()) batch.noteOnce(job, "left out of its output, and of every output like it: " + lost);
  if (!written) {
    batch.fail(job, job.output + ": " + error);
    return;
  }
  batch.progress.advance(false);
}

void work(const FilterApi& api, FilterInstance instance, BatchState& batch) {
  StageSeconds times;
  WorkerMemory memory(batch.budget);
  for (size_t at = batch.next++; at < batch.jobs.size(); at = batch.next++) {
    try {
      renderOne(api, instance, batch.jobs[at], batch, memory, times);
    } catch (const std::bad_alloc&) {
      memory.release(true);
      batch.fail(batch.jobs[at], "out of memory");
    } catch (const std::exception& error) {
      batch.fail(batch.jobs[at], error.what());
    }
    memory.frameDone();
  }
  // No frame is left to reuse freed memory: each free now gives its pages
  // back on the thread that frees, so the workers do it side by side as
  // they finish instead of the process's exit alone after the last.
  stopKeepingFreedFrames();
  memory.release(batch.budget.waitedFor());  // the frames still rendering may need it
  batch.addTimes(times);
}

}  // namespace

BatchResult renderBatch(const FilterApi& api, FilterInstance configured, const std::vector<RenderJob>& jobs,
                        const RenderOptions& options) {
  const Clock::time_point start = Clock::now();
  const unsigned workers = static_cast<unsigned>(std::clamp<size_t>(options.workers, 1, std::max<size_t>(jobs.size(), 1)));
  BatchResult result;
  {
    // The cores the workers leave compress each frame in pieces.
    RenderOptions shared = options;
    if (shared.encodeThreads == 0)
      shared.encodeThreads = std::max(1u, usableCores() / workers);
    BatchState batch(jobs, shared);
    keepFreedFrames(options.maxMemory);
    WorkerInstances instances(api, configured, workers);
    if (instances.get().empty()) {
      batch.progress.say("stripehost render: the module's create gave no instance");
      result.failed = jobs.size();
      return result;
    }
    std::vector<std::thread> threads;
    for (size_t i = 1; i < instances.get().size(); ++i)
      threads.emplace_back(work, std::cref(api), instances.get()[i], std::ref(batch));
    work(api, instances.get()[0], batch);
    for (std::thread& thread : threads) thread.join();
    result.failed = batch.failed;
    result.stages = batch.stages;
  }
  result.written = jobs.size() - result.failed;
  result.seconds = secondsSince(start);
  return result;
}
