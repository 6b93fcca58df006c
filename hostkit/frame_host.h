// The host side of one frame: the PixelAccess a module's process is handed.
// One core serves every frame host of the kit. Every host bounds-checks
// each call, marks the rows stored and keeps the first call outside the
// frame, all without allocating; what varies is where the pixels live (the
// layout) and what more is checked per call (the checks):
//   FrameHost             planar copy, full checks: the validator, tests, fuzzing
//   LeanFrameHost         planar copy, lean checks: render, demo, preview
//   InterleavedFrameHost  interleaved in place, lean checks: stream
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <abi/filter_table.h>
#include <abi/pixel_access.h>
#include "filter_api.h"
#include "frame_checks.h"
#include "frame_verdict.h"
#include "interleaved_frame.h"
#include "planar_frame.h"
#include "thread_current.h"

template <class Layout, class Checks>
class FrameHostCore : public Checks {
 public:
  template <class... LayoutArguments>
  explicit FrameHostCore(LayoutArguments&&... arguments)
      : layout_(std::forward<LayoutArguments>(arguments)...),
        columns_(static_cast<uint32_t>(std::max(layout_.width(), 0))),
        rows_(static_cast<uint32_t>(std::max(layout_.height(), 0))),
        rowStored_(rows_),
        blankLine_(columns_) {}

  // Runs process over the frame on this thread and judges how it kept to
  // the frame. Lines handed out stay valid until the next run.
  void run(ProcessOperation process, FilterInstance instance) {
    std::fill(rowStored_.begin(), rowStored_.end(), uint8_t{0});
    verdict_ = FrameVerdict{};
    verdict_.width = layout_.width();
    verdict_.height = layout_.height();
    Checks::begin(verdict_.width, verdict_.height);
    PixelAccess access{};
    access.width = verdict_.width;
    access.height = verdict_.height;
    access.fetchLine = &FrameHostCore::fetchLine;
    access.storePixel = &FrameHostCore::storePixel;
    {
      const ThreadCurrent<FrameHostCore> current(current_, this);
      process(instance, &access);
    }
    noteUnwrittenRows();
  }
  void run(const FilterApi& api, FilterInstance instance) { run(api.table().process, instance); }

  const FrameVerdict& verdict() const { return verdict_; }
  Layout& layout() { return layout_; }
  const Layout& layout() const { return layout_; }
  // Of a planar layout.
  decltype(auto) output() const { return layout_.output(); }
  decltype(auto) takeOutput() { return layout_.takeOutput(); }

 private:
  // fetchLine and storePixel carry no context: the frame being processed is
  // the one this thread is running, so frames on other threads stay apart.
  static inline thread_local FrameHostCore* current_ = nullptr;

  static const uint8_t* fetchLine(int32_t channel, int32_t y) noexcept {
    FrameHostCore* const frame = current_;
    if (frame == nullptr) return nullptr;  // called with no frame under way: nothing to serve
    frame->Checks::fetched(channel, y);
    const uint32_t plane = static_cast<uint32_t>(channel) - static_cast<uint32_t>(ChannelRed);
    if (plane > 2) return frame->outside({OutsideCall::BadChannel, channel, y});
    if (static_cast<uint32_t>(y) >= frame->rows_) return frame->outside({OutsideCall::FetchRow, channel, y});
    return frame->layout_.line(plane, static_cast<uint32_t>(y));
  }

  static void storePixel(int32_t x, int32_t y, const uint8_t* rgb) noexcept {
    FrameHostCore* const frame = current_;
    if (frame == nullptr) return;
    frame->Checks::stored(x, y, rgb);
    if (static_cast<uint32_t>(x) >= frame->columns_ || static_cast<uint32_t>(y) >= frame->rows_) {
      frame->outside({OutsideCall::Store, x, y});
      return;
    }
    frame->rowStored_[static_cast<uint32_t>(y)] = 1;
    frame->layout_.store(static_cast<uint32_t>(x), static_cast<uint32_t>(y), rgb);
  }

  // The call is kept if it is the first; a fetch gets a line of zeros.
  const uint8_t* outside(OutsideCall call) noexcept {
    if (verdict_.outsideCalls++ == 0) verdict_.firstOutside = call;
    return blankLine_.data();
  }

  // With no column to store, no row can be written.
  void noteUnwrittenRows() noexcept {
    if (columns_ == 0) return;
    for (size_t y = rowStored_.size(); y-- > 0;)
      if (rowStored_[y] == 0) {
        ++verdict_.unwrittenRows;
        verdict_.firstUnwrittenRow = static_cast<int32_t>(y);
      }
  }

  Layout layout_;
  uint32_t columns_;
  uint32_t rows_;
  std::vector<uint8_t> rowStored_;
  std::vector<uint8_t> blankLine_;
  FrameVerdict verdict_;
};

using FrameHost = FrameHostCore<PlanarFrame, FullChecks>;
using LeanFrameHost = FrameHostCore<PlanarFrame, LeanChecks>;
using InterleavedFrameHost = FrameHostCore<InterleavedFrame, LeanChecks>;
