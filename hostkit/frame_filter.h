// One frame through the module's process, with the host's checks turned
// into a verdict: a module that goes out of the frame or leaves rows
// unwritten fails the frame instead of passing on a damaged image.
#pragma once

#include <string>

#include "filter_api.h"
#include "planar_image.h"
#include "row_gate.h"

// With a gate, input's rows may still be arriving (row_gate.h); the call
// returns once they all have.
bool filterFrame(const FilterApi& api, FilterInstance instance, const PlanarImage& input, PlanarImage& output,
                 std::string& error, RowGate* arriving = nullptr);
