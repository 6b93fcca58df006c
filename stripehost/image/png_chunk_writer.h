// The container of a PNG file as written here: the signature, then chunks
// of length, type, body and CRC-32, the body given in parts so that image
// data compressed in pieces is written without joining it first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PngChunk {
  char type[4];
  std::vector<uint8_t> body;
};

class PngChunkWriter {
 public:
  explicit PngChunkWriter(std::FILE* stream) : stream_(stream) {}

  void signature();
  struct Part {
    const uint8_t* bytes;
    size_t size;
  };
  // One chunk whose body is the parts in order; their total must fit the
  // format's 2^31 - 1 bytes.
  void chunk(const char* type, const std::vector<Part>& parts);
  void chunk(const PngChunk& whole) { chunk(whole.type, {{whole.body.data(), whole.body.size()}}); }

  // False once any write failed (the stream's error tells why).
  bool ok() const { return ok_; }

 private:
  void put(const void* bytes, size_t size);

  std::FILE* stream_;
  bool ok_ = true;
};

inline void putBigEndian32(uint8_t* to, uint32_t value) {
  to[0] = static_cast<uint8_t>(value >> 24);
  to[1] = static_cast<uint8_t>(value >> 16);
  to[2] = static_cast<uint8_t>(value >> 8);
  to[3] = static_cast<uint8_t>(value);
}
