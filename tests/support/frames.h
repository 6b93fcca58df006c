// Small frames for renderer cases.
#pragma once

#include <cstdint>
#include <vector>

#include <hostkit/frame_host.h>
#include <hostkit/sample_frames.h>
#include "settings_access.h"

// Runs the module over image with settings; the host keeps the trace.
FrameHost renderWithModule(const PlanarImage& image, const Settings& settings, bool trace = false);

// The red values of column 0, row by row.
std::vector<int> redColumn(const PlanarImage& image);
