// The image data's bytes as a file holds them: the run of consecutive IDAT
// chunks, each chunk's CRC checked before the next is read, as libspng
// checks them, so that a damaged or cut file is refused in the same words.
#pragma once

#include <cstdint>
#include <cstdio>

class ImageDataChunks {
 public:
  // file is positioned at the first IDAT chunk's length.
  explicit ImageDataChunks(std::FILE* file) : file_(file) {}

  // Up to most more bytes of image data into to; got is 0 at the run's end,
  // the next chunk being of another type. 0, or libspng's code for what is
  // wrong with the file.
  int next(uint8_t* to, size_t most, size_t& got);

  // Where the chunk after the run starts, once next has found it.
  uint64_t endOfRun() const { return endOfRun_; }

 private:
  // Whether the run goes on; 0 or libspng's code.
  int nextChunk(bool& more);

  std::FILE* file_;
  uint32_t left_ = 0;  // of the current chunk's data
  uint32_t crc_ = 0;   // of its type and the data read so far
  bool inChunk_ = false;
  bool ended_ = false;
  uint64_t endOfRun_ = 0;
};
