// Frames the checks feed to process, and what every frame must show.
#pragma once

#include <string>
#include <vector>

#include <hostkit/frame_host.h>
#include <hostkit/planar_image.h>
#include <hostkit/sample_frames.h>

// One channel (0 red, 1 green, 2 blue) of column 0, row by row.
std::vector<int> columnValues(const PlanarImage& image, int channel);

// The same red, green and blue values in every pixel.
bool sameColour(const PlanarImage& a, const PlanarImage& b);

// The frame through the module with a checked host.
PlanarImage filtered(const FilterApi& api, FilterInstance instance, const PlanarImage& image);

// The same, failing the check as expectFrameKeptTheRules does when the
// module broke the frame's rules.
PlanarImage filteredKeepingTheRules(const FilterApi& api, FilterInstance instance, const PlanarImage& image,
                                    const std::string& what = {});

// Fails the check when the module called outside the frame or left a row
// unstored (a frame of width 0 or less stores nothing); what names the
// frame, or nothing when the case does.
void expectFrameKeptTheRules(const FrameHost& frame, const std::string& what = {});
