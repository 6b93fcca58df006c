// What a host takes for each of the options panel's values, in the panel's
// own units: whatever the panel's field can hold. A whole-number field
// holds a 32-bit integer, a real field any finite number, the choice a
// position in its list. Nothing narrower: values the module cannot draw
// (a thickness of 0) are the module's to answer, and it draws plain rows.
// render, stream, panel and preview all take these, so a settings file one
// of them accepts, every other accepts too.
#pragma once

#include <cstdint>

#include "module_facts.h"

struct PanelValueRange {
  bool whole;       // false: a real, any finite value
  int64_t lowest;   // whole values only
  int64_t highest;
};

inline constexpr PanelValueRange kPanelValueRanges[kPanelControlCount] = {
    {true, INT32_MIN, INT32_MAX},                               // thickness
    {true, INT32_MIN, INT32_MAX},                               // steps
    {true, 0, static_cast<int64_t>(kSoftenItemCount) - 1},      // soften, by position
    {false, 0, 0},                                              // darkness
    {false, 0, 0},                                              // boost
};
