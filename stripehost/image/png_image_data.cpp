#include "png_image_data.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <exception>
#include <new>
#include <thread>

namespace {

// Filtered rows are handed to the deflater this many bytes at a time, so no
// copy of the whole frame is made.
constexpr size_t kStripBytes = size_t{256} << 10;
constexpr uint8_t kFilterSub = 1;

size_t channelsOf(const PlanarImage& image) { return image.alpha.empty() ? 3 : 4; }

size_t filteredRowBytes(const PlanarImage& image) {
  return 1 + channelsOf(image) * static_cast<size_t>(image.width);
}

// The SUB filter: each byte less the same channel of the pixel to its left.
// Frames filtered into bands change from row to row at every band, so the
// left neighbour predicts better than the row above and costs no choice.
void filterRow(const PlanarImage& image, int32_t y, uint8_t* to) {
  const size_t at = image.index(0, y);
  const uint8_t* red = image.red.data() + at;
  const uint8_t* green = image.green.data() + at;
  const uint8_t* blue = image.blue.data() + at;
  const size_t width = static_cast<size_t>(image.width);
  *to++ = kFilterSub;
  uint8_t r = 0, g = 0, b = 0, a = 0;
  if (image.alpha.empty()) {
    for (size_t x = 0; x < width; ++x, to += 3) {
      to[0] = static_cast<uint8_t>(red[x] - r);
      to[1] = static_cast<uint8_t>(green[x] - g);
      to[2] = static_cast<uint8_t>(blue[x] - b);
      r = red[x], g = green[x], b = blue[x];
    }
    return;
  }
  const uint8_t* alpha = image.alpha.data() + at;
  for (size_t x = 0; x < width; ++x, to += 4) {
    to[0] = static_cast<uint8_t>(red[x] - r);
    to[1] = static_cast<uint8_t>(green[x] - g);
    to[2] = static_cast<uint8_t>(blue[x] - b);
    to[3] = static_cast<uint8_t>(alpha[x] - a);
    r = red[x], g = green[x], b = blue[x], a = alpha[x];
  }
}

// Compressed bytes in a buffer that is never cleared first: address space
// taken generously costs no memory until written, and growing it moves no
// pages, so a piece holds only the bytes it made.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer() { std::free(bytes_); }

  uint8_t* data() { return bytes_; }
  uint8_t* release() {
    capacity_ = 0;
    return std::exchange(bytes_, nullptr);
  }
  size_t capacity() const { return capacity_; }
  void grow(size_t capacity) {
    void* const grown = std::realloc(bytes_, capacity);
    if (grown == nullptr) throw std::bad_alloc();
    bytes_ = static_cast<uint8_t*>(grown);
    capacity_ = capacity;
  }

 private:
  uint8_t* bytes_ = nullptr;
  size_t capacity_ = 0;
};

struct Piece {
  int32_t firstRow = 0;
  int32_t endRow = 0;
  bool last = false;  // ends the stream
  ByteBuffer bytes;
  size_t used = 0;
  uint32_t adler = 1;  // of this piece's filtered rows alone
  uint64_t filteredBytes = 0;
  bool outOfMemory = false;

  // Room for at least least more bytes after used.
  void makeRoom(size_t least) {
    if (bytes.capacity() - used < least) bytes.grow(std::max(used + least, bytes.capacity() + bytes.capacity() / 2));
  }
};

// One deflater per piece; feed() gets the piece's filtered rows a strip at a
// time, final on the last strip.
class IsalDeflater {
 public:
  explicit IsalDeflater(int level) : levelBuffer_(levelBufferSize(level)) {
    isal_deflate_init(&stream_);
    stream_.level = static_cast<uint32_t>(level);
    stream_.level_buf = levelBuffer_.data();
    stream_.level_buf_size = static_cast<uint32_t>(levelBuffer_.size());
    stream_.gzip_flag = IGZIP_DEFLATE;
  }

  void feed(const uint8_t* bytes, size_t size, bool final, bool endsStream, Piece& piece) {
    stream_.next_in = const_cast<uint8_t*>(bytes);
    stream_.avail_in = static_cast<uint32_t>(size);
    stream_.end_of_stream = final && endsStream ? 1 : 0;
    stream_.flush = final && !endsStream ? SYNC_FLUSH : NO_FLUSH;
    for (;;) {
      piece.makeRoom(size_t{64} << 10);
      stream_.next_out = piece.bytes.data() + piece.used;
      stream_.avail_out = static_cast<uint32_t>(std::min<size_t>(piece.bytes.capacity() - piece.used, UINT32_MAX));
      const uint32_t room = stream_.avail_out;
      isal_deflate(&stream_);
      piece.used += room - stream_.avail_out;
      const bool drained = stream_.avail_in == 0 && stream_.avail_out > 0;
      if (drained && (!stream_.end_of_stream || stream_.internal_state.state == ZSTATE_END)) return;
    }
  }

 private:
  static size_t levelBufferSize(int level) {
    switch (level) {
      case 1: return ISAL_DEF_LVL1_DEFAULT;
      case 2: return ISAL_DEF_LVL2_DEFAULT;
      default: return ISAL_DEF_LVL3_DEFAULT;
    }
  }

  std::vector<uint8_t> levelBuffer_;
  isal_zstream stream_{};
};

class ZlibDeflater {
 public:
  explicit ZlibDeflater(int level) {
    // Raw deflate: the stream's header and checksum are the joined pieces'.
    if (deflateInit2(&stream_, level, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) throw std::bad_alloc();
  }
  ZlibDeflater(const ZlibDeflater&) = delete;
  ZlibDeflater& operator=(const ZlibDeflater&) = delete;
  ~ZlibDeflater() { deflateEnd(&stream_); }

  void feed(const uint8_t* bytes, size_t size, bool final, bool endsStream, Piece& piece) {
    stream_.next_in = const_cast<uint8_t*>(bytes);
    stream_.avail_in = static_cast<uInt>(size);
    const int flush = !final ? Z_NO_FLUSH : endsStream ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
      piece.makeRoom(size_t{64} << 10);
      stream_.next_out = piece.bytes.data() + piece.used;
      stream_.avail_out = static_cast<uInt>(std::min<size_t>(piece.bytes.capacity() - piece.used, UINT32_MAX));
      const uInt room = stream_.avail_out;
      const int code = deflate(&stream_, flush);
      piece.used += room - stream_.avail_out;
      if (code == Z_STREAM_END) return;
      if (flush != Z_FINISH && stream_.avail_in == 0 && stream_.avail_out > 0) return;
    }
  }

 private:
  z_stream stream_{};
};

template <class Deflater>
void compressPiece(const PlanarImage& image, Deflater& deflater, Piece& piece) {
  const size_t rowBytes = filteredRowBytes(image);
  const int32_t rowsPerStrip = static_cast<int32_t>(std::max<size_t>(1, kStripBytes / rowBytes));
  std::vector<uint8_t> strip(static_cast<size_t>(rowsPerStrip) * rowBytes);
  const size_t pieceRows = static_cast<size_t>(piece.endRow - piece.firstRow);
  // Room for the rows stored without compression, what deflate makes at
  // worst; it grows should that ever be short.
  piece.bytes.grow(piece.used + pieceRows * rowBytes + pieceRows * rowBytes / 256 + (size_t{64} << 10));
  for (int32_t y = piece.firstRow; y < piece.endRow;) {
    const int32_t stripEnd = std::min(piece.endRow, y + rowsPerStrip);
    uint8_t* to = strip.data();
    for (; y < stripEnd; ++y, to += rowBytes) filterRow(image, y, to);
    const size_t size = static_cast<size_t>(to - strip.data());
    piece.adler = isal_adler32(piece.adler, strip.data(), size);
    piece.filteredBytes += size;
    deflater.feed(strip.data(), size, y == piece.endRow, piece.last, piece);
  }
}

void runPiece(const PlanarImage& image, int level, Piece& piece) noexcept {
  try {
    if (level >= 1 && level <= 3) {
      IsalDeflater deflater(level);
      compressPiece(image, deflater, piece);
    } else {
      ZlibDeflater deflater(level);
      compressPiece(image, deflater, piece);
    }
  } catch (const std::exception&) {
    piece.outOfMemory = true;
  }
}

// The second byte of the zlib header tells a reader how hard the encoder
// tried; with the first it must make a multiple of 31.
uint8_t levelHint(int level) { return level <= 1 ? 0x01 : level <= 5 ? 0x5e : level == 6 ? 0x9c : 0xda; }

}  // namespace

bool compressImageData(const PlanarImage& image, const ImageDataOptions& options, std::vector<CompressedPiece>& pieces,
                       std::string& error) {
  const size_t rowBytes = filteredRowBytes(image);
  const size_t height = static_cast<size_t>(std::max(image.height, 1));
  const size_t worthwhile = std::max<size_t>(1, rowBytes * height / std::max<size_t>(1, options.leastPieceBytes));
  const size_t count = std::clamp<size_t>(std::min<size_t>(worthwhile, options.threads), 1, height);
  std::vector<Piece> work(count);
  for (size_t i = 0; i < count; ++i) {
    work[i].firstRow = static_cast<int32_t>(height * i / count);
    work[i].endRow = static_cast<int32_t>(height * (i + 1) / count);
    work[i].last = i + 1 == count;
  }
  work[0].used = 2;  // the zlib header's
  const int level = options.compressionLevel;
  std::vector<std::thread> threads;
  try {
    for (size_t i = 1; i < count; ++i) threads.emplace_back(runPiece, std::cref(image), level, std::ref(work[i]));
  } catch (const std::exception&) {
    // Fewer threads than asked: the pieces left run here.
    for (size_t i = threads.size() + 1; i < count; ++i) runPiece(image, level, work[i]);
  }
  runPiece(image, level, work[0]);
  for (std::thread& thread : threads) thread.join();

  uint32_t adler = 1;
  for (const Piece& piece : work) {
    if (piece.outOfMemory) {
      error = "out of memory";
      return false;
    }
    adler = static_cast<uint32_t>(adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.filteredBytes)));
  }
  work.front().bytes.data()[0] = 0x78;  // deflate with a 32 KB window
  work.front().bytes.data()[1] = levelHint(level);
  Piece& tail = work.back();
  try {
    tail.makeRoom(4);
    pieces.clear();
    pieces.reserve(count);
  } catch (const std::bad_alloc&) {
    error = "out of memory";
    return false;
  }
  for (int shift = 24; shift >= 0; shift -= 8) tail.bytes.data()[tail.used++] = static_cast<uint8_t>(adler >> shift);
  for (Piece& piece : work) pieces.push_back(CompressedPiece{piece.bytes.release(), piece.used});
  return true;
}
