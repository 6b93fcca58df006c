/*
 * Writes PNG chunks to a stream in call order; the caller gives the signature first and checks ok
 * at the end.
 */
#include "png_chunk_writer.h"

#include <isa-l/crc.h>

void PngChunkWriter::signature() {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  put(kSignature, sizeof kSignature);
}

void PngChunkWriter::chunk(const char* type, const std::vector<Part>& parts) {
  uint64_t length = 0;
  for (const Part& part : parts) length += part.size;
  uint8_t head[8];
  putBigEndian32(head, static_cast<uint32_t>(length));
  for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<uint8_t>(type[i]);
  put(head, sizeof head);
  // The CRC covers the type and the body, not the length.
  uint32_t crc = crc32_gzip_refl(0, head + 4, 4);
  for (const Part& part : parts) {
    // Carrying crc from part to part gives the same value as one run over the joined body.
    crc = crc32_gzip_refl(crc, part.bytes, part.size);
    put(part.bytes, part.size);
  }
  uint8_t tail[4];
  putBigEndian32(tail, crc);
  put(tail, sizeof tail);
}

void PngChunkWriter::put(const void* bytes, size_t size) {
  // After one failure nothing more is written, and an empty part never reaches fwrite.
  if (ok_ && size > 0 && std::fwrite(bytes, 1, size, stream_) != size) ok_ = false;
}
