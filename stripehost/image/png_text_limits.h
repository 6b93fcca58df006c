// What an input's ICC profile and texts may hold. Real ones are far
// smaller, and a chunk of a few kilobytes can inflate to gigabytes, so a
// file past any of these is refused, naming the limit it passed. The file's
// chunks are measured before the decoder keeps any of them; the decoder's
// own limits are set above these, so this is the one rule that refuses.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// tEXt, zTXt and iTXt chunks in one file.
inline constexpr size_t kMostTextChunks = 1000;
// One text's or the ICC profile's content, inflated when compressed.
inline constexpr size_t kMostTextBytes = size_t{16} << 20;
// The ICC profile and every text together, inflated.
inline constexpr size_t kMostAllTextBytes = size_t{32} << 20;

// Reads the PNG file's chunks after its signature (file positioned there),
// inflating only as far as the limits; empty when the file is within them,
// else why it is refused. A damaged chunk ends the measuring, for the
// decoder to name.
std::string textLimitProblem(std::FILE* file);
