// Small synthetic frames for driving a module: the tests' and the
// validator's cases.
#pragma once

#include <cstdint>
#include <vector>

#include "planar_image.h"

// One column wide, red, green and blue equal to values[row].
PlanarImage greyColumn(const std::vector<int>& values);

// Every channel value drawn from a fixed pseudo-random stream.
PlanarImage noiseFrame(int32_t width, int32_t height, uint32_t seed);
