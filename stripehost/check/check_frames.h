// Frames the checks feed to process, and what every frame must show.
#pragma once

#include <string>
#include <vector>

#include <hostkit/frame_host.h>
#include <hostkit/planar_image.h>
#include <hostkit/sample_frames.h>

// One channel (0 red, 1 green, 2 blue) of column 0, row by row.
std::vector<int> columnValues(const PlanarImage& image, int channel);

// Fails the check when the module called outside the frame or left a row
// unstored (a frame of width 0 or less stores nothing).
void expectFrameKeptTheRules(const FrameHost& frame, const std::string& what);
