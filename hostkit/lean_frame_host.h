// The host side of one frame for a host that wants only the result:
// fetchLine and storePixel check their bounds and note which rows were
// stored, nothing else per call, so a module that leaves the frame or
// skips rows is still caught. The checked host of the validator is
// frame_host.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <abi/pixel_access.h>
#include "filter_api.h"
#include "planar_image.h"
#include "row_gate.h"

class LeanFrameHost {
 public:
  // With a gate, the input's rows may still be arriving: a fetch of a row
  // not yet there waits for it. The output has no alpha plane; the input's
  // is the frame's.
  explicit LeanFrameHost(const PlanarImage& input, RowGate* arriving = nullptr);
  LeanFrameHost(const LeanFrameHost&) = delete;
  LeanFrameHost& operator=(const LeanFrameHost&) = delete;

  // Runs the module's process over the frame on this thread.
  void run(const FilterApi& api, FilterInstance instance);

  // Calls outside the frame or with an unknown channel: how many, and the
  // first described.
  uint64_t violationCount() const { return violationCount_; }
  const std::string& firstViolation() const { return firstViolation_; }

  // Rows never stored: how many, and the first.
  size_t rowsNeverStored(int32_t& first) const;

  PlanarImage takeOutput() { return std::move(output_); }

 private:
  static const uint8_t* fetchLine(int32_t channel, int32_t y) noexcept;
  static void storePixel(int32_t x, int32_t y, const uint8_t* rgb) noexcept;
  const uint8_t* badFetch(int32_t channel, int32_t y) noexcept;
  void badStore(int32_t x, int32_t y) noexcept;
  void violation(const char* format, int32_t a, int32_t b) noexcept;

  RowGate* arriving_;
  uint32_t width_;
  uint32_t height_;
  PlanarImage output_;
  const uint8_t* inputPlanes_[3];
  uint8_t* outputPlanes_[3];
  std::vector<uint8_t> rowStored_;
  std::vector<uint8_t> blankLine_;
  uint64_t violationCount_ = 0;
  std::string firstViolation_;
};
