// How a process fuzzer input is laid out: the five settings as raw
// little-endian bit patterns, so that any integer and any real (NaN and the
// infinities included) can arrive; the frame's declared width and height;
// then pixel values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "planar_image.h"
#include "settings_access.h"

struct ProcessInput {
  Settings settings;
  int32_t width = 0;            // kSmallestSide .. kLargestSide
  int32_t height = 0;           // kSmallestSide .. kLargestSide
  std::vector<uint8_t> pixels;  // repeated over the red, then green, then blue plane; none: a black frame
};

// Sides below 1 are part of what a host may declare.
inline constexpr int32_t kSmallestSide = -2;
inline constexpr int32_t kLargestSide = 64;

// stepSize, softenMode, thickness (4 bytes each), darkFactor, boostFactor
// (8 bytes each), width and height (1 byte each).
inline constexpr size_t kProcessHeaderBytes = 30;

// False when data is shorter than the header.
bool decodeProcessInput(const uint8_t* data, size_t size, ProcessInput& input);

std::vector<uint8_t> encodeProcessInput(const ProcessInput& input);

// The frame of the input's size (none when a side is below 1) filled with
// its pixel values.
PlanarImage frameOf(const ProcessInput& input);
