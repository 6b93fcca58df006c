// Frame sizes as video tools write them: WIDTHxHEIGHT, or one of ffmpeg's
// size names (hd1080, 4k, vga...), so a size copied from an ffmpeg command
// line means the same here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FrameSize {
  int32_t width = 0;
  int32_t height = 0;
};

struct NamedFrameSize {
  const char* name;
  FrameSize size;
};

// ffmpeg's names, in its own order.
const std::vector<NamedFrameSize>& namedFrameSizes();

// Empty when text is a size of at most maxPixels pixels; otherwise what is
// wrong with it.
std::string parseFrameSize(const std::string& text, uint64_t maxPixels, FrameSize& size);

// "1280x720", with the size's name when it has one: "1280x720 (hd720)".
std::string describeFrameSize(FrameSize size);
