/*
 * Turns fuzz bytes into one panel scenario and back again. The bytes carry no tags, so decoding
 * and encoding must take the same fields in the same order and widths; a change to one needs the
 * other. Input that ends early still decodes, its missing bytes reading as zero.
 */
#include "panel_input.h"

#include "input_bytes.h"
#include "raw_settings.h"

namespace {

enum HostFlags : uint8_t { NoMessages = 1, NoPanels = 2, CreateFails = 4, Cancel = 8 };

// nextControlNullAfter from -1 (never) to 5 (past the last control).
constexpr int kFaultPlaces = 7;
// nextControlFaultWalk 0 (every walk), 1 or 2.
constexpr int kFaultWalks = 3;

}  // namespace

PanelInput decodePanelInput(const uint8_t* data, size_t size) {
  InputReader reader(data, size);
  PanelInput input;
  const auto flags = reader.take<uint8_t>();
  input.messagesMissing = flags & NoMessages;
  input.panelsMissing = flags & NoPanels;
  input.faults.createReturnsNull = flags & CreateFails;
  input.cancels = flags & Cancel;
  // The remainder is taken before the subtraction: byte 9 gives 9 % 7 - 1 = 1, and byte 0, which
  // an exhausted input also yields, gives -1, no fault.
  input.faults.nextControlNullAfter = reader.take<uint8_t>() % kFaultPlaces - 1;
  input.faults.nextControlFaultWalk = reader.take<uint8_t>() % kFaultWalks;
  input.answered = reader.take<uint8_t>();
  input.instance = takeRawSettings(reader);
  input.thickness = reader.take<int32_t>();
  input.steps = reader.take<int32_t>();
  input.soften = reader.take<int32_t>();
  input.darkness = reader.take<double>();
  input.boost = reader.take<double>();
  return input;
}

std::vector<uint8_t> encodePanelInput(const PanelInput& input) {
  InputWriter writer;
  const uint8_t flags = (input.messagesMissing ? NoMessages : 0) | (input.panelsMissing ? NoPanels : 0) |
                        (input.faults.createReturnsNull ? CreateFails : 0) | (input.cancels ? Cancel : 0);
  writer.put(flags);
  // Undoes the decoder's - 1: -1 is stored as 0 and 5 as 6; values outside -1..5 would not come
  // back.
  writer.put(static_cast<uint8_t>(input.faults.nextControlNullAfter + 1));
  writer.put(static_cast<uint8_t>(input.faults.nextControlFaultWalk));
  writer.put(input.answered);
  putRawSettings(writer, input.instance);
  writer.put(input.thickness).put(input.steps).put(input.soften).put(input.darkness).put(input.boost);
  return writer.bytes();
}
