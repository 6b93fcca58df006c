#include "png_image_data.h"

#include <isa-l/igzip_lib.h>
#include <zlib.h>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "png_sub_filter.h"

namespace {

// Filtered rows are handed to the deflater this many bytes at a time, so no
// copy of the whole frame is made.
constexpr size_t kStripBytes = size_t{256} << 10;

// Pieces a thread takes in turn, when a frame has several threads: the piece
// left when the module stores its last row is what the frame waits for, so
// it is kept small.
constexpr size_t kPiecesPerThread = 4;

size_t filteredRowBytes(const ImagePlanes& image) {
  return 1 + (image.alpha == nullptr ? 3 : 4) * static_cast<size_t>(image.width);
}

void filterRow(const ImagePlanes& image, int32_t y, uint8_t* to) {
  const size_t width = static_cast<size_t>(image.width);
  const size_t at = static_cast<size_t>(y) * width;
  subFilterRow(image.red + at, image.green + at, image.blue + at, image.alpha == nullptr ? nullptr : image.alpha + at,
               width, to);
}

// Bytes in a buffer that is never cleared first: address space taken
// generously costs no memory until written, and pages once written are
// written again by the next frame without faulting.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer() { std::free(bytes_); }

  uint8_t* data() { return bytes_; }
  size_t capacity() const { return capacity_; }
  // Keeps what is there.
  void grow(size_t capacity) {
    void* const grown = std::realloc(bytes_, capacity);
    if (grown == nullptr) throw std::bad_alloc();
    bytes_ = static_cast<uint8_t*>(grown);
    capacity_ = capacity;
  }
  // At least capacity bytes, their content of no matter.
  void atLeast(size_t capacity) {
    if (capacity_ >= capacity) return;
    release();
    bytes_ = static_cast<uint8_t*>(std::malloc(capacity));
    if (bytes_ == nullptr) throw std::bad_alloc();
    capacity_ = capacity;
  }
  void release() noexcept {
    std::free(bytes_);
    bytes_ = nullptr;
    capacity_ = 0;
  }

 private:
  uint8_t* bytes_ = nullptr;
  size_t capacity_ = 0;
};

}  // namespace

struct ImageDataEncoder::Piece {
  int32_t firstRow = 0;
  int32_t endRow = 0;
  bool first = false;  // begins the stream, after its header
  bool last = false;   // ends it
  ByteBuffer bytes;
  ByteBuffer strip;       // filtered rows on their way to the deflater
  ByteBuffer levelSpace;  // ISA-L's tables
  size_t used = 0;
  uint32_t adler = 1;  // of this piece's filtered rows alone
  uint64_t filteredBytes = 0;
  bool outOfMemory = false;
  bool changed = false;           // a row written again after the piece began
  std::atomic<bool> done{false};  // its thread has made it
  std::thread thread;

  void reset() {
    used = first ? 2 : 0;  // the zlib header's
    adler = 1;
    filteredBytes = 0;
    outOfMemory = false;
  }

  // Room for at least least more bytes after used.
  void makeRoom(size_t least) {
    if (bytes.capacity() - used < least) bytes.grow(std::max(used + least, bytes.capacity() + bytes.capacity() / 2));
  }
};

namespace {

using Piece = ImageDataEncoder::Piece;

// One deflater per piece; feed() gets the piece's filtered rows a strip at a
// time, final on the last strip.
class IsalDeflater {
 public:
  IsalDeflater(int level, ByteBuffer& levelSpace) {
    levelSpace.atLeast(levelBufferSize(level));
    isal_deflate_init(&stream_);
    stream_.level = static_cast<uint32_t>(level);
    stream_.level_buf = levelSpace.data();
    stream_.level_buf_size = static_cast<uint32_t>(levelBufferSize(level));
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
      case 1:
        return ISAL_DEF_LVL1_DEFAULT;
      case 2:
        return ISAL_DEF_LVL2_DEFAULT;
      default:
        return ISAL_DEF_LVL3_DEFAULT;
    }
  }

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
void compressPiece(const ImagePlanes& image, Deflater& deflater, Piece& piece) {
  const size_t rowBytes = filteredRowBytes(image);
  const int32_t rowsPerStrip = static_cast<int32_t>(std::max<size_t>(1, kStripBytes / rowBytes));
  piece.strip.atLeast(static_cast<size_t>(rowsPerStrip) * rowBytes);
  uint8_t* const strip = piece.strip.data();
  const size_t pieceRows = static_cast<size_t>(piece.endRow - piece.firstRow);
  // Room for the rows stored without compression, what deflate makes at
  // worst; it grows should that ever be short.
  piece.bytes.atLeast(piece.used + pieceRows * rowBytes + pieceRows * rowBytes / 256 + (size_t{64} << 10));
  for (int32_t y = piece.firstRow; y < piece.endRow;) {
    const int32_t stripEnd = std::min(piece.endRow, y + rowsPerStrip);
    uint8_t* to = strip;
    for (; y < stripEnd; ++y, to += rowBytes) filterRow(image, y, to);
    const size_t size = static_cast<size_t>(to - strip);
    piece.adler = isal_adler32(piece.adler, strip, size);
    piece.filteredBytes += size;
    deflater.feed(strip, size, y == piece.endRow, piece.last, piece);
  }
}

void runPiece(const ImagePlanes& image, int level, RowGate* alphaArriving, Piece& piece) noexcept;

// A piece made beside the frame's decoding and filtering yields to them:
// they are what the frame waits for, the pieces take the cores left over.
void runPieceBeside(const ImagePlanes& image, int level, RowGate* alphaArriving, Piece& piece) noexcept {
#ifdef __linux__
  constexpr int kYieldingNice = 10;
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kYieldingNice);  // this thread's alone
#endif
  runPiece(image, level, alphaArriving, piece);
}

void runPiece(const ImagePlanes& image, int level, RowGate* alphaArriving, Piece& piece) noexcept {
  try {
    piece.reset();
    // The module has most often read past these rows before it stored past them.
    if (alphaArriving != nullptr && image.alpha != nullptr && alphaArriving->ready() < piece.endRow)
      alphaArriving->waitFor(piece.endRow - 1);
    if (level >= 1 && level <= 3) {
      IsalDeflater deflater(level, piece.levelSpace);
      compressPiece(image, deflater, piece);
    } else {
      ZlibDeflater deflater(level);
      compressPiece(image, deflater, piece);
    }
  } catch (const std::exception&) {
    piece.outOfMemory = true;
  }
  piece.done.store(true, std::memory_order_release);
}

// The second byte of the zlib header tells a reader how hard the encoder
// tried; with the first it must make a multiple of 31.
uint8_t levelHint(int level) { return level <= 1 ? 0x01 : level <= 5 ? 0x5e : level == 6 ? 0x9c : 0xda; }

}  // namespace

ImagePlanes planesOf(const PlanarImage& image) {
  return {image.width,        image.height,      image.red.data(),
          image.green.data(), image.blue.data(), image.alpha.empty() ? nullptr : image.alpha.data()};
}

ImageDataEncoder::ImageDataEncoder() = default;
ImageDataEncoder::~ImageDataEncoder() { joinAll(); }

void ImageDataEncoder::begin(const ImagePlanes& image, const ImageDataOptions& options, RowGate* alphaArriving) {
  joinAll();
  image_ = image;
  level_ = options.compressionLevel;
  alphaArriving_ = alphaArriving;
  const size_t rowBytes = filteredRowBytes(image);
  const size_t height = static_cast<size_t>(std::max(image.height, 1));
  const size_t worthwhile = std::max<size_t>(1, rowBytes * height / std::max<size_t>(1, options.leastPieceBytes));
  threads_ = std::max<size_t>(1, options.threads);
  const size_t wanted = threads_ > 1 ? threads_ * kPiecesPerThread : 1;
  count_ = std::clamp<size_t>(std::min(worthwhile, wanted), 1, height);
  started_ = 0;
  while (pieces_.size() < count_) pieces_.push_back(std::make_unique<Piece>());
  for (size_t i = 0; i < count_; ++i) {
    Piece& piece = *pieces_[i];
    piece.firstRow = static_cast<int32_t>(height * i / count_);
    piece.endRow = static_cast<int32_t>(height * (i + 1) / count_);
    piece.first = i == 0;
    piece.last = i + 1 == count_;
    piece.changed = false;
    piece.done.store(false, std::memory_order_relaxed);
  }
}

void ImageDataEncoder::start(size_t index, bool beside) noexcept {
  Piece& piece = *pieces_[index];
  ++started_;
  try {
    piece.thread =
        std::thread(beside ? runPieceBeside : runPiece, std::cref(image_), level_, alphaArriving_, std::ref(piece));
  } catch (const std::system_error&) {
    runPiece(image_, level_, alphaArriving_, piece);  // no thread to spare: it is made here
  }
}

size_t ImageDataEncoder::underWay() const noexcept {
  size_t running = 0;
  for (size_t i = 0; i < started_; ++i) running += pieces_[i]->done.load(std::memory_order_acquire) ? 0 : 1;
  return running;
}

void ImageDataEncoder::rowsFinal(int32_t rows) noexcept {
  // The last piece is left for finish, whose thread would only wait. A piece
  // with no thread free waits for a later row, or for finish.
  while (started_ + 1 < count_ && pieces_[started_]->endRow <= rows && underWay() < threads_) start(started_, true);
}

void ImageDataEncoder::rowChanged(int32_t y) noexcept {
  for (size_t i = 0; i < started_; ++i)
    if (y >= pieces_[i]->firstRow && y < pieces_[i]->endRow) pieces_[i]->changed = true;
}

void ImageDataEncoder::joinAll() noexcept {
  for (const std::unique_ptr<Piece>& piece : pieces_)
    if (piece->thread.joinable()) piece->thread.join();
}

void ImageDataEncoder::abandon() noexcept { joinAll(); }

bool ImageDataEncoder::finish(const std::function<void(const ImageDataPart&)>& take, std::string& error) {
  if (count_ == 1 && started_ == 0) {
    ++started_;
    runPiece(image_, level_, alphaArriving_, *pieces_[0]);
  }
  uint32_t adler = 1;
  for (size_t i = 0; i < count_; ++i) {
    // The pieces left start as those before them are taken, each on a thread
    // of its own while this one writes, at most threads_ under way.
    while (started_ < std::min(count_, i + threads_)) start(started_, false);
    Piece& piece = *pieces_[i];
    if (piece.thread.joinable()) piece.thread.join();
    if (piece.changed) runPiece(image_, level_, alphaArriving_, piece);  // made from rows that moved on since
    try {
      if (!piece.outOfMemory && piece.last) piece.makeRoom(4);
    } catch (const std::bad_alloc&) {
      piece.outOfMemory = true;
    }
    if (piece.outOfMemory) {
      joinAll();
      error = "out of memory";
      return false;
    }
    adler = static_cast<uint32_t>(adler32_combine(adler, piece.adler, static_cast<z_off_t>(piece.filteredBytes)));
    if (piece.first) {
      piece.bytes.data()[0] = 0x78;  // deflate with a 32 KB window
      piece.bytes.data()[1] = levelHint(level_);
    }
    if (piece.last)
      for (int shift = 24; shift >= 0; shift -= 8)
        piece.bytes.data()[piece.used++] = static_cast<uint8_t>(adler >> shift);
    take({piece.bytes.data(), piece.used});
  }
  return true;
}

void ImageDataEncoder::release() noexcept {
  joinAll();
  pieces_.clear();
  count_ = started_ = 0;
}
