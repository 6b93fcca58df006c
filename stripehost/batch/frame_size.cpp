/*
 * Turns the text of a frame size into pixels and pixels back into text. Both directions walk the
 * same table from the top, so its order decides which name is reported when sizes repeat. Parsing
 * tries the names first, then digits on either side of an x, and it bounds the pixel count without
 * multiplying the sides.
 */
#include "frame_size.h"

#include <stripehost/text/lower_case.h>

#include <algorithm>
#include <cstdint>

const std::vector<NamedFrameSize>& namedFrameSizes() {
  static const std::vector<NamedFrameSize> sizes = {
      {"ntsc", {720, 480}},      {"pal", {720, 576}},      {"qntsc", {352, 240}},     {"qpal", {352, 288}},
      {"sntsc", {640, 480}},     {"spal", {768, 576}},     {"film", {352, 240}},      {"ntsc-film", {352, 240}},
      {"sqcif", {128, 96}},      {"qcif", {176, 144}},     {"cif", {352, 288}},       {"4cif", {704, 576}},
      {"16cif", {1408, 1152}},   {"qqvga", {160, 120}},    {"qvga", {320, 240}},      {"vga", {640, 480}},
      {"svga", {800, 600}},      {"xga", {1024, 768}},     {"uxga", {1600, 1200}},    {"qxga", {2048, 1536}},
      {"sxga", {1280, 1024}},    {"qsxga", {2560, 2048}},  {"hsxga", {5120, 4096}},   {"wvga", {852, 480}},
      {"wxga", {1366, 768}},     {"wsxga", {1600, 1024}},  {"wuxga", {1920, 1200}},   {"woxga", {2560, 1600}},
      {"wqsxga", {3200, 2048}},  {"wquxga", {3840, 2400}}, {"whsxga", {6400, 4096}},  {"whuxga", {7680, 4800}},
      {"cga", {320, 200}},       {"ega", {640, 350}},      {"hd480", {852, 480}},     {"hd720", {1280, 720}},
      {"hd1080", {1920, 1080}},  {"2k", {2048, 1080}},     {"2kflat", {1998, 1080}},  {"2kscope", {2048, 858}},
      {"4k", {4096, 2160}},      {"4kflat", {3996, 2160}}, {"4kscope", {4096, 1716}}, {"nhd", {640, 360}},
      {"hqvga", {240, 160}},     {"wqvga", {400, 240}},    {"fwqvga", {432, 240}},    {"hvga", {480, 320}},
      {"qhd", {960, 540}},       {"2kdci", {2048, 1080}},  {"4kdci", {4096, 2160}},   {"uhd2160", {3840, 2160}},
      {"uhd4320", {7680, 4320}},
  };
  return sizes;
}

namespace {

// A side of any length of digits is a size, if perhaps too large: read no
// further past the limit than it takes to tell.
bool parseSide(const std::string& digits, uint64_t limit, uint64_t& value) {
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  value = 0;
  // Clamping to limit + 1 at each digit keeps a long number from overflowing, for limits well
  // under a tenth of the 64-bit range, yet still marks it as too large: with a limit of 100, 2500
  // goes 2, 25, 101, 101.
  for (const char digit : digits) value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(digit - '0'), limit + 1);
  return value > 0;
}

}  // namespace

std::string parseFrameSize(const std::string& text, uint64_t maxPixels, FrameSize& size) {
  const std::string name = lowerCase(text);
  // Names go before the split at x because some contain that letter: xga would otherwise be
  // refused as malformed.
  for (const NamedFrameSize& named : namedFrameSizes()) {
    if (name == named.name) {
      size = named.size;
      return "";
    }
  }
  const size_t cross = name.find('x');
  uint64_t width = 0, height = 0;
  if (cross == std::string::npos || !parseSide(name.substr(0, cross), maxPixels, width) ||
      !parseSide(name.substr(cross + 1), maxPixels, height))
    return "not a frame size: '" + text + "'; give WIDTHxHEIGHT in pixels (1920x1080) or a size name (hd1080, 4k...)";
  // Dividing avoids overflow in the product, and height is at least 1 here because parseSide
  // refuses zero. With a maximum of 100 and a height of 30 the quotient is 3, so width 3 passes
  // and width 4 is too large.
  if (width > INT32_MAX || height > INT32_MAX || width > maxPixels / height)
    return "a frame of " + text + " is too large: more than " + std::to_string(maxPixels) + " pixels";
  size = {static_cast<int32_t>(width), static_cast<int32_t>(height)};
  return "";
}

std::string describeFrameSize(FrameSize size) {
  std::string text = std::to_string(size.width) + "x" + std::to_string(size.height);
  for (const NamedFrameSize& named : namedFrameSizes()) {
    // The first match wins: 640x480 is described as sntsc, not vga.
    if (named.size.width == size.width && named.size.height == size.height) return text + " (" + named.name + ")";
  }
  return text;
}
