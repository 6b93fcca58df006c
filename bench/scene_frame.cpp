/*
 * Computes a synthetic picture pixel by pixel, keeping no state between pixels or frames, so a
 * frame can be made again alone and in any order. Each pixel centre is expressed in units of the
 * frame height; shadeSpheres gets the first say and background fills in where no sphere is hit.
 * Grain from a hash of the pixel position is added last, just before rounding to a byte, and the
 * same hash supplies the lattice values behind the clouds.
 */
#include "scene_frame.h"

#include <algorithm>
#include <cmath>

namespace {

struct Colour {
  double r, g, b;
};

Colour mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint32_t hash(uint32_t x, uint32_t y) {
  uint32_t h = x * 374761393u + y * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Smooth value noise in 0..1 over a lattice of unit cells.
double valueNoise(double x, double y) {
  const double fx = std::floor(x), fy = std::floor(y);
  // The step through int64_t matters for negative coordinates, whose direct conversion from double
  // to unsigned is undefined. Cell -1 becomes 0xffffffff, and ix + 1 then wraps to 0, its proper
  // neighbour.
  const auto ix = static_cast<uint32_t>(static_cast<int64_t>(fx)), iy = static_cast<uint32_t>(static_cast<int64_t>(fy));
  const double tx = x - fx, ty = y - fy;
  const double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  auto at = [](uint32_t i, uint32_t j) { return (hash(i, j) & 0xffff) / 65535.0; };
  const double top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * sx;
  const double bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * sx;
  return top + (bottom - top) * sy;
}

double clouds(double u, double v) {
  // The weights 0.5, 0.25, 0.125 and 0.0625 add up to 0.9375. A sum of 0.45 or less is clear sky,
  // and from about 0.905 the cloud is solid.
  double sum = 0, amplitude = 0.5, scale = 4;
  for (int octave = 0; octave < 4; ++octave, amplitude *= 0.5, scale *= 2)
    sum += amplitude * valueNoise(u * scale, v * scale);
  return std::clamp((sum - 0.45) * 2.2, 0.0, 1.0);
}

struct Sphere {
  double cx, cy, radius;  // in units of the frame height
  Colour albedo;
  double shininess;
};

const Sphere kSpheres[] = {
    {0.55, 0.62, 0.16, {0.85, 0.18, 0.12}, 40},
    {0.95, 0.70, 0.22, {0.75, 0.78, 0.82}, 120},
    {1.40, 0.60, 0.12, {0.15, 0.55, 0.25}, 20},
};

const double kHorizon = 0.45;
const Colour kSkyTop{40, 90, 170}, kSkyLow{190, 210, 235}, kCloud{245, 245, 250};
const Colour kTileLight{205, 192, 170}, kTileDark{62, 56, 50};

Colour background(double u, double v, int32_t frame) {
  if (v < kHorizon) {
    const Colour sky = mix(kSkyTop, kSkyLow, v / kHorizon);
    return mix(sky, kCloud, clouds(u + 0.003 * frame, v) * (1 - v / kHorizon));
  }
  const double depth = 0.35 / (v - kHorizon + 1e-3);
  const double across = (u - 0.9) * depth;
  const int64_t tile = static_cast<int64_t>(std::floor(across * 2)) + static_cast<int64_t>(std::floor(depth * 2));
  // Left of the centre tile can be negative, and an odd negative number gives -1 here, so the test
  // is against 0 and not 1.
  const bool light = tile % 2 == 0;
  const double haze = 1 - std::exp(-depth / 6);
  return mix(light ? kTileLight : kTileDark, kSkyLow, haze);
}

// Lambert and Phong under one light from the upper left, or false.
bool shadeSpheres(double u, double v, int32_t frame, Colour& out) {
  const double lx = -0.5, ly = -0.6, lz = 0.62;
  double drift = 0.004 * frame;
  for (const Sphere& s : kSpheres) {
    // This stands before the continue so that a missed sphere still advances the drift. At frame
    // 10 the three offsets are -0.06, 0.09 and -0.135.
    drift = -1.5 * drift;
    const double dx = (u - s.cx - drift) / s.radius, dy = (v - s.cy) / s.radius;
    const double d2 = dx * dx + dy * dy;
    if (d2 > 1) continue;
    const double nz = std::sqrt(1 - d2);
    const double diffuse = std::max(0.0, dx * lx + dy * ly + nz * lz);
    const double reflect = 2 * diffuse * nz - lz;  // z of the light mirrored about the normal
    const double specular = std::pow(std::max(0.0, reflect), s.shininess) * 330;
    const double light = 0.15 + 0.95 * diffuse;
    out = {s.albedo.r * 255 * light + specular, s.albedo.g * 255 * light + specular,
           s.albedo.b * 255 * light + specular};
    return true;
  }
  return false;
}

uint8_t channelValue(double value, uint32_t grain) {
  const double grained = value + static_cast<double>(grain % 9) - 4;
  return static_cast<uint8_t>(std::clamp(std::lround(grained), 0L, 255L));
}

}  // namespace

PlanarImage renderedScene(int32_t width, int32_t height, int32_t frame) {
  PlanarImage image(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const double u = (x + 0.5) / height, v = (y + 0.5) / height;
      Colour colour;
      if (!shadeSpheres(u, v, frame, colour)) colour = background(u, v, frame);
      // One hash serves three channels through shifts of 8 and 16 bits. The frame number is not in
      // it, so the grain stays in place through a sequence.
      const uint32_t grain = hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y) + 77u);
      const size_t at = image.index(x, y);
      image.red[at] = channelValue(colour.r, grain);
      image.green[at] = channelValue(colour.g, grain >> 8);
      image.blue[at] = channelValue(colour.b, grain >> 16);
    }
  return image;
}
