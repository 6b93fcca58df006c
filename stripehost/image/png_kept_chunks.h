// The ancillary chunks an output keeps from its input: what a colour-managed
// viewer needs (gAMA, cHRM, sRGB, iCCP), the pixel size (pHYs), the texts
// (tEXt, zTXt, iTXt) and the time (tIME), each as a body ready to write.
#pragma once

#include <vector>

#include "png_chunk_writer.h"

struct spng_ctx;

// From a decoder that has read the whole file; 0, or libspng's code for a
// chunk it could not give.
int readKeptChunks(spng_ctx* context, std::vector<PngChunk>& kept);
