// A host for frames kept interleaved, 8-bit RGB or RGBA as video tools
// pass them, filtered in place and one after another at the speed of the
// module: the frame's colour is split into planes for fetchLine, and
// storePixel writes the frame's own colour bytes, so alpha passes through.
// Per call it does only what the damaged-frame verdict needs: a bounds
// check and a mark for the row.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "filter_api.h"
#include "frame_buffer.h"

class InterleavedFrameHost {
 public:
  // channels: 3 (RGB) or 4 (RGBA). The planes are made once and reused.
  InterleavedFrameHost(int32_t width, int32_t height, int channels);

  // The host's own memory besides the frame: the planes.
  static size_t planeBytes(int32_t width, int32_t height) {
    return 3 * static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
  }

  size_t frameBytes() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_) * channels_; }

  // Filters the frameBytes() bytes at frame on this thread. False, with the
  // frame's pixels unspecified, when the module went outside the frame or
  // left a row unwritten; error says which.
  bool filter(const FilterApi& api, FilterInstance instance, uint8_t* frame, std::string& error);

 private:
  // The first call outside the frame, kept without allocating: these run
  // inside the module's process and must not throw.
  struct OutsideCall {
    enum Kind : uint8_t { BadChannel, FetchRow, Store } kind;
    int32_t a;  // BadChannel: channel; Store: column
    int32_t y;
  };

  static const uint8_t* fetchLine(int32_t channel, int32_t y) noexcept;
  static void storePixel(int32_t x, int32_t y, const uint8_t* rgb) noexcept;
  void outside(OutsideCall call) noexcept;
  std::string describe(const OutsideCall& call) const;

  int32_t width_;
  int32_t height_;
  size_t channels_;
  FrameBuffer planes_;  // red, green, blue, one after another
  std::vector<uint8_t> blankLine_;
  std::vector<uint8_t> rowStored_;
  uint8_t* frame_ = nullptr;
  uint64_t outsideCalls_ = 0;
  OutsideCall firstOutside_{};
};
