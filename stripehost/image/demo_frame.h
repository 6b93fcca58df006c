// The built-in test frame of the demo: a grey ramp and a hue sweep, colour
// bars, fine detail and a soft shape, so every kind of content shows how
// the bands and their softened edges fall on it.
#pragma once

#include <hostkit/planar_image.h>

inline constexpr int32_t kDemoWidth = 1280;
inline constexpr int32_t kDemoHeight = 720;

PlanarImage demoFrame();
