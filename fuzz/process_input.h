// How a process fuzzer input is laid out: the five settings as raw bytes,
// the frame's declared width and height (one byte each), then pixel values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <hostkit/planar_image.h>
#include <tests/support/settings_access.h>

struct ProcessInput {
  Settings settings;
  int32_t width = 0;            // kSmallestSide .. kLargestSide
  int32_t height = 0;           // kSmallestSide .. kLargestSide
  std::vector<uint8_t> pixels;  // repeated over the red, then green, then blue plane; none: a black frame
};

// Sides below 1 are part of what a host may declare.
inline constexpr int32_t kSmallestSide = -2;
inline constexpr int32_t kLargestSide = 64;

// False when data is shorter than the settings and the two sides.
bool decodeProcessInput(const uint8_t* data, size_t size, ProcessInput& input);

std::vector<uint8_t> encodeProcessInput(const ProcessInput& input);

// The frame of the input's size (none when a side is below 1) filled with
// its pixel values.
PlanarImage frameOf(const ProcessInput& input);
