// What a PNG's kept chunks and another format's header say alike, carried
// between them: the ICC profile (iCCP), the texts a viewer shows (tEXt
// Description, Author, Copyright) and the pixel size (pHYs).
#pragma once

#include <OpenImageIO/imageio.h>
#include <stripehost/image/png_chunk_writer.h>

#include <vector>

// Into header, from a PNG input's kept chunks.
void addPngMetadata(const std::vector<PngChunk>& kept, OIIO::ImageSpec& header);

// The chunks a PNG output gets from another format's header.
std::vector<PngChunk> pngChunksOf(const OIIO::ImageSpec& header);
