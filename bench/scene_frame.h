// Frames with the content a renderer hands the filter: a sky with clouds,
// a tiled floor in perspective fading into haze, shaded spheres with
// clipped highlights and some grain. The same picture at every size; frame
// numbers of a sequence move the spheres and drift the clouds.
#pragma once

#include <cstdint>

#include <hostkit/planar_image.h>

PlanarImage renderedScene(int32_t width, int32_t height, int32_t frame = 0);
