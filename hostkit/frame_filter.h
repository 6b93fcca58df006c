// A frame through the module's process at the speed of the module, with the
// frame host's verdict: a module that goes out of the frame or leaves rows
// unwritten fails the frame instead of passing on a damaged image.
#pragma once

#include <string>

#include "frame_host.h"

// input's planes into a new output, which keeps input's alpha. With a gate,
// input's rows may still be arriving (row_gate.h); the call returns once
// they all have.
bool filterFrame(const FilterApi& api, FilterInstance instance, const PlanarImage& input, PlanarImage& output,
                 std::string& error, RowGate* arriving = nullptr);

// The frameBytes() bytes at frame, in place; their pixels are unspecified
// when it fails.
bool filterInPlace(InterleavedFrameHost& host, const FilterApi& api, FilterInstance instance, uint8_t* frame,
                   std::string& error);
