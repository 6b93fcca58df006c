// The chunks around the image data of a file whose pixels were read
// without libspng, checked and kept by libspng all the same: it is given
// the file's own chunks before and after the image data around a one-pixel
// image of the file's colour type, so that every rule it holds them to
// (CRCs, order, sizes, limits, what the texts may hold) is the one rule.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "png_chunk_writer.h"

struct SurroundingChunks {
  uint8_t colourType = 2;    // of the file's header, 2 or 6
  uint64_t beforeStart = 0;  // the chunk after the header
  uint64_t beforeEnd = 0;    // the first image data chunk
  uint64_t afterStart = 0;   // the chunk after the image data
};

// Where the image data starts: the first IDAT chunk's offset, after a
// header libspng has read (file anywhere). False if it cannot be found.
bool findImageData(std::FILE* file, SurroundingChunks& where);

// The file's kept chunks (png_kept_chunks.h); 0, or libspng's code for
// what is wrong with them, up to and with the end chunk.
int readSurroundingChunks(std::FILE* file, const SurroundingChunks& where, size_t chunkLimit, size_t cacheLimit,
                          std::vector<PngChunk>& kept);
