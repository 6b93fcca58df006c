/*
 * Turns the numbers noted while process ran into text, with problem quoting firstOutsideText for
 * the first stray call.
 */
#include "frame_verdict.h"

std::string FrameVerdict::firstOutsideText() const {
  const OutsideCall& call = firstOutside;
  switch (call.kind) {
    case OutsideCall::BadChannel:
      return "fetchLine asked for channel " + std::to_string(call.a);
    case OutsideCall::FetchRow:
      return "fetchLine asked for row " + std::to_string(call.y) + " of a frame of " + std::to_string(height) + " rows";
    case OutsideCall::Store:
      // Leaves the switch so that the return below serves this case and every path yields a text.
      break;
  }
  return "storePixel at (" + std::to_string(call.a) + ", " + std::to_string(call.y) + ") outside a frame of " +
         std::to_string(width) + " x " + std::to_string(height);
}

// Stray calls hide unwritten rows: with 3 such calls and 2 rows missing, only the calls are told.
std::string FrameVerdict::problem() const {
  if (outsideCalls > 0)
    return "the module made " + std::to_string(outsideCalls) + " calls outside the frame, first: " + firstOutsideText();
  if (unwrittenRows > 0)
    return "the module left " + std::to_string(unwrittenRows) + " rows unwritten, first row " +
           std::to_string(firstUnwrittenRow);
  return {};
}
