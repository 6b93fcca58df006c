// The host side of one frame: the PixelAccess a module's process is handed.
// One core serves every frame host of the kit. Every host bounds-checks
// each call, marks the rows stored and keeps the first call outside the
// frame, all without allocating; what varies is where the pixels live (the
// layout) and what more is checked per call (the checks):
//   FrameHost             planar copy, full checks: the validator, tests, fuzzing
//   LeanFrameHost         planar copy, lean checks: demo, preview
//   InterleavedFrameHost  interleaved in place, lean checks: stream
// (render's host is a planar copy whose checks hand its rows to the encoder
// as they are stored: encode_as_stored.h)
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
  explicit FrameHostCore(LayoutArguments&&... arguments) : layout_(std::forward<LayoutArguments>(arguments)...) {}

  // Runs process over the frame on this thread and judges how it kept to
  // the frame. Lines handed out stay valid until the next run. The layout
  // may hold another frame than at the last run.
  void run(ProcessOperation process, FilterInstance instance) {
    columns_ = static_cast<uint32_t>(std::max(layout_.width(), 0));
    rows_ = static_cast<uint32_t>(std::max(layout_.height(), 0));
    rowStored_.assign(rows_, 0);
    if (blankLine_.size() < columns_) blankLine_.assign(columns_, 0);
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
      const ThreadCurrent<Current> current(current_, Current{this, 0, 0, layout_.stores()});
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
  // A module stores row by row, and storePixel is most of a host's time: a
  // store in the row of the store before finds all it needs here, beside
  // the frame, and checks only its column. The row was checked, and noted,
  // at the first store in it.
  struct Current {
    FrameHostCore* frame = nullptr;
    uint32_t rowColumns = 0;  // the frame's columns once a row is entered, 0 until then
    int32_t row = 0;          // the row entered
    typename Layout::Stores stores{};
  };
  static inline thread_local Current current_{};

  static const uint8_t* fetchLine(int32_t channel, int32_t y) noexcept {
    FrameHostCore* const frame = current_.frame;
    if (frame == nullptr) return nullptr;  // called with no frame under way: nothing to serve
    frame->Checks::fetched(channel, y);
    const uint32_t plane = static_cast<uint32_t>(channel) - static_cast<uint32_t>(ChannelRed);
    if (plane > 2) return frame->outside({OutsideCall::BadChannel, channel, y});
    if (static_cast<uint32_t>(y) >= frame->rows_) return frame->outside({OutsideCall::FetchRow, channel, y});
    return frame->layout_.line(plane, static_cast<uint32_t>(y));
  }

  static void storePixel(int32_t x, int32_t y, const uint8_t* rgb) noexcept {
    const Current& current = current_;
    if (static_cast<uint32_t>(x) < current.rowColumns && y == current.row) {
      current.frame->Checks::stored(x, y, rgb);
      current.stores.store(static_cast<uint32_t>(x), rgb);
      return;
    }
    storeInAnotherRow(x, y, rgb);
  }

  // Out of line, so the store in the same row stays short: with checks
  // that do nothing per store it calls nothing and keeps no stack frame.
  // Every store that changes the row, or leaves the frame, comes here, so
  // the checks see each row the module moves to.
  [[gnu::noinline]] static void storeInAnotherRow(int32_t x, int32_t y, const uint8_t* rgb) noexcept {
    Current& current = current_;
    FrameHostCore* const frame = current.frame;
    if (frame == nullptr) return;  // called with no frame under way
    frame->Checks::stored(x, y, rgb);
    frame->Checks::storedOffTheRow(y);
    if (static_cast<uint32_t>(x) >= frame->columns_ || static_cast<uint32_t>(y) >= frame->rows_) {
      current.rowColumns = 0;  // the next store, in whatever row, comes back here
      frame->outside({OutsideCall::Store, x, y});
      return;
    }
    const auto row = static_cast<uint32_t>(y);
    if (frame->rowStored_[row] == 0) {
      frame->rowStored_[row] = 1;
      frame->layout_.beginRow(row);
    }
    current.row = y;
    current.rowColumns = frame->columns_;
    current.stores.enter(row);
    current.stores.store(static_cast<uint32_t>(x), rgb);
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
  uint32_t columns_ = 0;
  uint32_t rows_ = 0;
  std::vector<uint8_t> rowStored_;
  std::vector<uint8_t> blankLine_;
  FrameVerdict verdict_;
};

using FrameHost = FrameHostCore<PlanarFrame, FullChecks>;
using LeanFrameHost = FrameHostCore<PlanarFrame, LeanChecks>;
using InterleavedFrameHost = FrameHostCore<InterleavedFrame, LeanChecks>;
