// Frames the checks feed to process, and what every frame must show.
#pragma once

#include <string>
#include <vector>

#include "frame_host.h"
#include "planar_image.h"

// One column wide, red, green and blue equal to values[row].
PlanarImage greyColumn(const std::vector<int>& values);

// Every channel value drawn from a fixed pseudo-random stream.
PlanarImage noiseFrame(int32_t width, int32_t height, uint32_t seed);

// One channel (0 red, 1 green, 2 blue) of column 0, row by row.
std::vector<int> columnValues(const PlanarImage& image, int channel);

// Fails the check when the module called outside the frame or left a row
// unstored (a frame of width 0 or less stores nothing).
void expectFrameKeptTheRules(const FrameHost& frame, const std::string& what);
