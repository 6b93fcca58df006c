// Interleaved 8-bit pixels, RGB or RGBA, into three planes of red, green
// and blue: the work a host does on every frame before the process can
// fetch a line of it, done sixteen pixels at a time where the processor
// can shuffle bytes.
#pragma once

#include <cstddef>
#include <cstdint>

// count pixels of channels bytes (3 or 4) at pixels; alpha is left out.
void splitColour(const uint8_t* pixels, size_t count, size_t channels, uint8_t* red, uint8_t* green,
                 uint8_t* blue) noexcept;
