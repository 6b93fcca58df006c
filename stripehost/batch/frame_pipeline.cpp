#include "frame_pipeline.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <stdexcept>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include <hostkit/frame_buffer.h>

#include "stream_pipe.h"

namespace {

// The reader and the writer each copy a frame through a piece of this size
// that stays in their core's cache. A pipe's reader and writer take turns
// with its lock held for the whole copy, so a copy into a frame out of
// cache, or from one filtered on another core, held the program on the
// other side of the pipe waiting; a copy into or out of the piece is short,
// and the frame's copy is made with the pipe free.
constexpr size_t kPieceBytes = size_t{256} << 10;

std::string frameName(uint64_t index) { return "frame " + std::to_string(index + 1); }

class Pipeline {
 public:
  Pipeline(const PipelineOptions& options, const FrameWork& work) : options_(options), work_(work) {
    free_.reserve(framesInFlight(options.workers));  // so giving a buffer back never allocates
    for (size_t i = 0; i < framesInFlight(options.workers); ++i) {
      buffers_.push_back(makeFrameBuffer(options.frameBytes));
      free_.push_back(buffers_.back().get());
    }
    filtered_.resize(buffers_.size());
    idle_.reserve(options.workers);  // so going idle never allocates
    workerWakes_.resize(options.workers);
    if (pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0)
      throw std::runtime_error(std::string("cannot make a pipe to stop the reader with: ") + std::strerror(errno));
  }

  ~Pipeline() {
    close(stopPipe_[0]);
    close(stopPipe_[1]);
  }

  PipelineEnd run() {
    enlargePipe(options_.input);
    enlargePipe(options_.output);
    std::vector<std::thread> threads;
    // Destroying a joinable std::thread ends the process, so the threads already started are
    // joined even when starting a later one throws. The stop comes first, since the reader may sit
    // in poll and the workers may wait on changed_.
    const auto finish = [&] {
      stop();
      for (std::thread& thread : threads) thread.join();
    };
    PipelineEnd end;
    try {
      threads.emplace_back(&Pipeline::readFrames, this);
      for (unsigned worker = 0; worker < options_.workers; ++worker)
        threads.emplace_back(&Pipeline::filterFrames, this, worker);
      end = writeFrames();
    } catch (...) {  // the threads started end before the error goes on
      finish();
      throw;
    }
    finish();
    return end;
  }

 private:
  // A frame's place from the worker to the writer. Frames in flight are
  // never more than the buffers, so frame i keeps to slot i % buffers.
  struct Filtered {
    bool ready = false;
    uint8_t* frame = nullptr;
    bool ok = false;
    std::string error;
  };

  enum class Read { Whole, Ended, Stopped };

  // Tells every thread to finish, the reader even inside a blocked read.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(stopPipe_[1], &byte, 1);
    changed_.notify_all();
    wakeIdleWorkers();
  }

  // Under mutex_ or after stopping_ or readerDone_ is set under it.
  void wakeIdleWorkers() {
    for (std::condition_variable& wake : workerWakes_) wake.notify_one();
  }

  bool stopRequested() {
    // A timeout of 0 looks without waiting. poll passes over a negative descriptor, so a negative
    // stopStream never reports a stop.
    pollfd fds[2] = {{options_.stopStream, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    return poll(fds, 2, 0) > 0;
  }

  // Waits until the input has bytes, has ended or failed (the read that
  // follows says which), or the run is stopped: Whole, Stopped, or Ended
  // when it cannot wait.
  Read waitForInput() {
    for (;;) {
      pollfd fds[3] = {{options_.input, POLLIN, 0}, {options_.stopStream, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
      if (poll(fds, 3, -1) < 0) {
        if (errno == EINTR) continue;
        readError_ = std::string("cannot wait for standard input: ") + std::strerror(errno);
        return Read::Ended;
      }
      return fds[1].revents != 0 || fds[2].revents != 0 ? Read::Stopped : Read::Whole;
    }
  }

  // Fills frame from the input; a short end leaves got below frameBytes.
  Read readFrame(uint8_t* frame, size_t& got) {
    got = 0;
    while (got < options_.frameBytes) {
      if (const Read waited = waitForInput(); waited != Read::Whole) return waited;
      const ssize_t count = read(options_.input, readPiece_.data(), std::min(options_.frameBytes - got, kPieceBytes));
      if (count > 0) {
        std::memcpy(frame + got, readPiece_.data(), static_cast<size_t>(count));
        got += static_cast<size_t>(count);
      } else if (count == 0) {
        return Read::Ended;
      } else if (errno != EINTR && errno != EAGAIN) {
        readError_ = std::string("cannot read standard input: ") + std::strerror(errno);
        return Read::Ended;
      }
    }
    return Read::Whole;
  }

  void readFrames() {
    try {
      readUntilTheEnd();
    } catch (const std::exception& error) {
      std::lock_guard<std::mutex> lock(mutex_);
      readError_ = std::string("cannot go on reading: ") + error.what();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    readerDone_ = true;
    changed_.notify_all();
    wakeIdleWorkers();
  }

  void readUntilTheEnd() {
    for (uint64_t index = 0;; ++index) {
      // A buffer is taken once there is something to read into it, so it is
      // the one the writer gave back last: frames that come one at a time
      // keep to the same buffers.
      if (waitForInput() != Read::Whole) return;
      uint8_t* frame = nullptr;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return stopping_ || !free_.empty(); });
        if (stopping_) return;
        frame = free_.back();
        free_.pop_back();
      }
      size_t got = 0;
      const Read read = readFrame(frame, got);
      std::lock_guard<std::mutex> lock(mutex_);
      bytesRead_ += got;
      if (read == Read::Whole) {
        queued_.push_back({index, frame});
        ++framesRead_;
        if (!idle_.empty()) {
          workerWakes_[idle_.back()].notify_one();
          idle_.pop_back();
        }
      } else {
        free_.push_back(frame);
        if (read == Read::Ended && readError_.empty() && got > 0) {
          shortFrame_ = "the input ends inside " + frameName(index) + ": " +
                        std::to_string(options_.frameBytes - got) + " bytes missing (" + std::to_string(got) + " of " +
                        std::to_string(options_.frameBytes) + " read)";
        }
        return;
      }
      changed_.notify_all();
    }
  }

  void filterFrames(unsigned worker) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      std::pair<uint64_t, uint8_t*> job;
      if (!nextJob(worker, lock, job)) return;
      lock.unlock();
      bool ok = false;
      std::string error;
      try {
        ok = work_(worker, job.second, error);
      } catch (const std::bad_alloc&) {
        ok = false;  // an empty error says out of memory
      } catch (const std::exception& thrown) {
        ok = false;
        try {
          error = thrown.what();
        } catch (...) {
        }
      }
      // The frame handed on and the worker idle in one hold of the lock, so
      // it is on top of the idle stack before the writer can take the frame.
      lock.lock();
      Filtered& slot = slotOf(job.first);
      slot.frame = job.second;
      slot.ok = ok;
      slot.error.swap(error);
      slot.ready = true;
      changed_.notify_all();
    }
  }

  // The next frame to filter, waiting for one when none is queued (lock
  // held on entry and on return); false once the run stops or the input has
  // ended with none left. Idle workers wait in a stack and the reader wakes
  // the last to go idle: when frames come slower than the workers can take
  // them, the same few workers take them all, and the others' planes are
  // never touched.
  bool nextJob(unsigned worker, std::unique_lock<std::mutex>& lock, std::pair<uint64_t, uint8_t*>& job) {
    for (;;) {
      if (stopping_) return false;
      if (!queued_.empty()) {
        job = queued_.front();
        queued_.pop_front();
        return true;
      }
      if (readerDone_) return false;
      idle_.push_back(worker);
      workerWakes_[worker].wait(lock);
      // Woken by the reader, it is out of the stack; woken otherwise, not yet.
      if (const auto at = std::find(idle_.begin(), idle_.end(), worker); at != idle_.end()) idle_.erase(at);
    }
  }

  // Whole frames out, in order, on the calling thread.
  PipelineEnd writeFrames() {
    PipelineEnd end;
    for (uint64_t next = 0;; ++next) {
      Filtered filtered;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        Filtered& slot = slotOf(next);
        changed_.wait(lock, [&] { return slot.ready || (readerDone_ && framesRead_ == next); });
        if (!slot.ready) {
          end.bytesRead = bytesRead_;
          if (stopRequested()) {
            end.kind = PipelineEnd::Interrupted;
          } else if (!readError_.empty()) {
            end.kind = PipelineEnd::ReadFailed;
            end.error = readError_;
          } else if (!shortFrame_.empty()) {
            end.kind = PipelineEnd::ShortFrame;
            end.error = shortFrame_;
          }
          return end;
        }
        std::swap(filtered, slot);
      }
      if (stopRequested()) {
        end.kind = PipelineEnd::Interrupted;
        return end;
      }
      if (!filtered.ok) {
        end.kind = PipelineEnd::FrameFailed;
        end.error = frameName(next) + ": " + (filtered.error.empty() ? "out of memory" : filtered.error);
        return end;
      }
      if (!writeFrame(filtered.frame, end)) return end;
      ++end.framesWritten;
      std::lock_guard<std::mutex> lock(mutex_);
      free_.push_back(filtered.frame);
      changed_.notify_all();
    }
  }

  // With 2 workers there are 6 slots, and frame 6 shares slot 0 with frame 0. Frame 6 needs a
  // buffer the writer has given back, and by then the writer has emptied slot 0.
  Filtered& slotOf(uint64_t index) { return filtered_[index % filtered_.size()]; }

  bool writeFrame(const uint8_t* frame, PipelineEnd& end) {
    for (size_t copied = 0; copied < options_.frameBytes;) {
      const size_t piece = std::min(options_.frameBytes - copied, kPieceBytes);
      std::memcpy(writePiece_.data(), frame + copied, piece);
      copied += piece;
      if (!writePiece(piece, end)) return false;
    }
    return true;
  }

  bool writePiece(size_t bytes, PipelineEnd& end) {
    size_t done = 0;
    while (done < bytes) {
      const ssize_t count = write(options_.output, writePiece_.data() + done, bytes - done);
      if (count >= 0) {
        done += static_cast<size_t>(count);
      } else if (errno == EPIPE) {
        end.kind = PipelineEnd::OutputClosed;
        return false;
      } else if (errno != EINTR && errno != EAGAIN) {
        end.kind = PipelineEnd::WriteFailed;
        end.error = std::string("cannot write standard output: ") + std::strerror(errno);
        return false;
      }
    }
    return true;
  }

  const PipelineOptions& options_;
  const FrameWork& work_;
  std::vector<FrameBuffer> buffers_;
  std::vector<uint8_t> readPiece_ = std::vector<uint8_t>(kPieceBytes);   // the reader's alone
  std::vector<uint8_t> writePiece_ = std::vector<uint8_t>(kPieceBytes);  // the writer's alone
  int stopPipe_[2];

  std::mutex mutex_;
  std::condition_variable changed_;                  // the reader's and the writer's
  std::deque<std::condition_variable> workerWakes_;  // one a worker
  std::vector<unsigned> idle_;                       // workers waiting, the last to wait on top
  bool stopping_ = false;
  std::vector<uint8_t*> free_;
  std::deque<std::pair<uint64_t, uint8_t*>> queued_;
  std::vector<Filtered> filtered_;
  uint64_t framesRead_ = 0;
  uint64_t bytesRead_ = 0;
  bool readerDone_ = false;
  std::string readError_;   // set by the reader before readerDone_
  std::string shortFrame_;  // likewise
};

}  // namespace

// One per worker, one being read, one being written, and two to spare so a
// slow frame does not stall every worker.
size_t framesInFlight(unsigned workers) { return size_t{workers} + 4; }

PipelineEnd runFramePipeline(const PipelineOptions& options, const FrameWork& work) {
  Pipeline pipeline(options, work);
  return pipeline.run();
}
