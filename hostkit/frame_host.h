// The host side of one frame: serves a planar input through fetchLine,
// takes storePixel into a planar output, and checks every call it is handed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <abi/pixel_access.h>
#include "callback_guard.h"
#include "filter_api.h"
#include "planar_image.h"

// One host call made by process, as a trace records it.
struct HostCall {
  enum Kind : uint8_t { Fetch, Store } kind;
  int32_t a;  // Fetch: channel; Store: column
  int32_t y;
  uint8_t rgb[3];  // Store only

  bool operator==(const HostCall& other) const;
  std::string describe() const;
};

class FrameHost {
 public:
  // input may be empty of pixels when width or height are 0 or less: then
  // the declared size is still what process is told.
  explicit FrameHost(const PlanarImage& input);
  FrameHost(const PlanarImage& input, int32_t declaredWidth, int32_t declaredHeight);

  void recordTrace(bool on) { tracing_ = on; }

  // A process that makes more host calls than this is stuck in a loop: the
  // call past the limit names the frame and ends the program, so a harness
  // reports it instead of waiting forever. 0 sets no limit.
  void limitCalls(uint64_t calls) { callLimit_ = calls; }

  // Runs the module's process over the frame on this thread. Lines handed
  // out stay valid until the next run.
  void run(const FilterApi& api, FilterInstance instance);

  const PlanarImage& output() const { return output_; }
  // The output moved out, for a host that is done with this frame.
  PlanarImage takeOutput() { return std::move(output_); }
  const std::vector<HostCall>& trace() const { return trace_; }
  const std::vector<uint32_t>& storesPerRow() const { return storesPerRow_; }
  uint64_t fetchCount() const { return fetches_; }
  uint64_t storeCount() const { return stores_; }

  // Calls outside the frame or with an unknown channel: how many, and the
  // first few described.
  uint64_t violationCount() const { return violationCount_; }
  const std::vector<std::string>& violations() const { return violations_; }

  // Rows never stored, in order.
  std::vector<int32_t> rowsNeverStored() const;

  // Calls this host could not serve (it ran out of memory keeping a trace,
  // say): each returned its safe value to the module instead of throwing.
  const CallbackFailures& callbackFailures() const { return failures_; }

 private:
  // The callbacks in the PixelAccess table, and the work they guard.
  static const uint8_t* fetchLine(int32_t channel, int32_t y) noexcept;
  static void storePixel(int32_t x, int32_t y, const uint8_t* rgb) noexcept;
  const uint8_t* servedLine(int32_t channel, int32_t y);
  void takePixel(int32_t x, int32_t y, const uint8_t* rgb);
  void violation(std::string what);
  void countCall(uint64_t& counter);

  const PlanarImage& input_;
  int32_t width_;
  int32_t height_;
  PlanarImage output_;
  std::vector<uint8_t> blankLine_;
  bool tracing_ = false;
  std::vector<HostCall> trace_;
  std::vector<uint32_t> storesPerRow_;
  uint64_t fetches_ = 0;
  uint64_t stores_ = 0;
  uint64_t callLimit_ = 0;
  uint64_t violationCount_ = 0;
  std::vector<std::string> violations_;
  CallbackFailures failures_;
};
