// How a module kept to one frame: the calls it made outside the frame and
// the rows it left unwritten, each counted with its first instance. Kept
// without allocating, since it is noted inside the module's process; worded
// only once the frame is done.
#pragma once

#include <cstdint>
#include <string>

// A fetchLine or storePixel call that named no part of the frame.
struct OutsideCall {
  enum Kind : uint8_t { BadChannel, FetchRow, Store } kind = BadChannel;
  int32_t a = 0;  // BadChannel: the channel; Store: the column
  int32_t y = 0;
};

struct FrameVerdict {
  int32_t width = 0;  // the frame as process was told it
  int32_t height = 0;
  uint64_t outsideCalls = 0;
  OutsideCall firstOutside;
  uint64_t unwrittenRows = 0;
  int32_t firstUnwrittenRow = 0;

  bool kept() const { return outsideCalls == 0 && unwrittenRows == 0; }

  // "fetchLine asked for row 1 of a frame of 1 rows",
  // "storePixel at (5, 2) outside a frame of 5 x 3".
  std::string firstOutsideText() const;

  // Why the frame is damaged, or empty when it is not: "the module made 3
  // calls outside the frame, first: ...", "the module left 2 rows
  // unwritten, first row 9".
  std::string problem() const;
};
