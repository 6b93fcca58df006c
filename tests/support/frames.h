// Small frames for renderer cases.
#pragma once

#include <cstdint>
#include <vector>

#include "frame_host.h"
#include "settings_access.h"

// One column wide, red, green and blue equal to values[row].
PlanarImage greyColumn(const std::vector<int>& values);

// Red, green and blue of every pixel drawn from a fixed pseudo-random stream.
PlanarImage noiseFrame(int32_t width, int32_t height, uint32_t seed);

// Runs the module over image with settings; the host keeps the trace.
FrameHost renderWithModule(const PlanarImage& image, const Settings& settings, bool trace = false);

// The red values of column 0, row by row.
std::vector<int> redColumn(const PlanarImage& image);
