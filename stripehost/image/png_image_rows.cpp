#include "png_image_rows.h"

#include <isa-l/igzip_lib.h>
#include <spng.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "png_image_data_chunks.h"
#include "png_inflated_blocks.h"
#include "png_unfilter.h"

namespace {

// Each inflate call writes at most this many bytes of rows: enough to keep
// the calls few, little enough to stay in cache.
constexpr size_t kBatchBytes = size_t{256} << 10;
constexpr size_t kInputBytes = size_t{256} << 10;
// Blocks between the inflating thread and the unfiltering one, each of two
// batches: the inflater is at most this far ahead.
constexpr size_t kBlocks = 4;
constexpr size_t kBatchesPerBlock = 2;

// The two bytes before the deflate data, refused as zlib refuses them: not
// deflate, a window above 32 KB, a bad check, or a preset dictionary.
bool acceptableZlibHeader(uint8_t method, uint8_t flags) {
  const bool deflate = (method & 0x0f) == 8 && (method >> 4) <= 7;
  const bool checked = ((unsigned{method} << 8) | flags) % 31 == 0;
  const bool presetDictionary = (flags & 0x20) != 0;
  return deflate && checked && !presetDictionary;
}

struct RowLayout {
  size_t rowBytes;
  size_t stride;     // the filter byte, then the samples
  size_t batchRows;  // whole rows an inflate call may write
  uint32_t height;
  unsigned pixelBytes;

  explicit RowLayout(const ImageRowsShape& shape)
      : rowBytes(size_t{shape.width} * shape.pixelBytes),
        stride(1 + rowBytes),
        batchRows(std::max<size_t>(1, kBatchBytes / stride)),
        height(shape.height),
        pixelBytes(shape.pixelBytes) {}
};

// Where the inflater's whole rows go: handOff takes the block's first rows
// and gives the block to go on in, the partial row after them already at
// its start; nullptr when the rows are no longer wanted.
class RowHandOff {
 public:
  virtual ~RowHandOff() = default;
  virtual uint8_t* handOff(uint8_t* block, size_t rows, size_t partialBytes) = 0;
};

// Unfilters rows in order, each predicted from the one before, across blocks.
class RowUnfilterer {
 public:
  RowUnfilterer(const RowLayout& layout, const ImageRowSink& sink)
      : layout_(layout), sink_(sink), above_(new uint8_t[layout.stride]()) {}

  // 0, or libspng's code for a bad filter byte.
  int take(uint8_t* rows, size_t count) {
    const size_t stride = layout_.stride;
    const uint8_t* above = above_.get() + 1;
    uint8_t* row = rows;
    for (size_t i = 0; i < count; ++i, row += stride, ++y_) {
      if (row[0] > kLastRowFilter) return SPNG_EFILTER;
      unfilterRow(row[0], row + 1, above, layout_.rowBytes, layout_.pixelBytes);
      sink_(y_, row + 1);
      above = row + 1;
    }
    if (count > 0) std::memcpy(above_.get(), row - stride, stride);
    return 0;
  }

 private:
  const RowLayout& layout_;
  const ImageRowSink& sink_;
  const std::unique_ptr<uint8_t[]> above_;  // all zeros above the first row
  uint32_t y_ = 0;
};

// The rows unfiltered on the inflating thread, one batch at a time: for
// rows too wide for the blocks, or when no thread is to be had.
class UnfilterAtOnce final : public RowHandOff {
 public:
  explicit UnfilterAtOnce(RowUnfilterer& unfilterer, size_t stride) : unfilterer_(unfilterer), stride_(stride) {}
  uint8_t* handOff(uint8_t* block, size_t rows, size_t partialBytes) override {
    code_ = unfilterer_.take(block, rows);
    if (code_ != 0) return nullptr;
    std::memmove(block, block + rows * stride_, partialBytes);
    return block;
  }
  int code() const { return code_; }

 private:
  RowUnfilterer& unfilterer_;
  const size_t stride_;
  int code_ = 0;
};

class HandToUnfilterer final : public RowHandOff {
 public:
  HandToUnfilterer(InflatedBlocks& blocks, size_t stride) : blocks_(blocks), stride_(stride) {}
  uint8_t* handOff(uint8_t* block, size_t rows, size_t partialBytes) override {
    uint8_t* const next = blocks_.empty();
    if (next == nullptr) return nullptr;
    std::memcpy(next, block + rows * stride_, partialBytes);
    blocks_.fill(block, rows);
    return next;
  }

 private:
  InflatedBlocks& blocks_;
  const size_t stride_;
};

// Inflates the image data into block (of blockBytes, at least a batch), its
// whole rows handed on as the block fills. The calls to the inflater write
// the same batches whatever the block's size, and the rows whole before a
// call that fails are handed on before the failure is said: which fault of
// a file is named does not depend on the block size. 0, or libspng's code;
// 0 too when the rows were no longer wanted.
int inflateRows(std::FILE* file, const RowLayout& layout, uint8_t* block, size_t blockBytes, RowHandOff& out,
                uint64_t& endOfRun) {
  ImageDataChunks chunks(file);
  const size_t stride = layout.stride;
  const size_t batchBytes = layout.batchRows * stride;
  std::vector<uint8_t> input(kInputBytes);
  std::vector<uint8_t> beyond;  // what the stream holds past the last row

  size_t filled = 0;    // bytes in the block: whole rows, then a partial one
  uint32_t handed = 0;  // rows handed on
  bool rowsDone = false;
  // The block's whole rows on, up to the last row; false when not wanted.
  const auto handOn = [&]() {
    const size_t rows = std::min<size_t>(filled / stride, layout.height - handed);
    if (rows == 0) return true;
    const bool last = handed + rows == layout.height;
    const size_t partial = last ? 0 : filled - rows * stride;
    block = out.handOff(block, rows, partial);
    if (block == nullptr) return false;
    handed += static_cast<uint32_t>(rows);
    filled = partial;
    rowsDone = last;
    return true;
  };
  const auto failWith = [&](int code) { return handOn() ? code : 0; };

  inflate_state inflater;
  isal_inflate_init(&inflater);
  inflater.crc_flag = ISAL_ZLIB_NO_HDR_VER;
  uint8_t zlibHeader[2];
  unsigned headerBytes = 0;
  for (;;) {
    if (inflater.avail_in == 0) {
      size_t got = 0;
      if (const int code = chunks.next(input.data(), input.size(), got); code != 0) return failWith(code);
      // The run ended before the stream did: rows or the checksum are missing.
      if (got == 0) return failWith(SPNG_EIDAT_TOO_SHORT);
      inflater.next_in = input.data();
      inflater.avail_in = static_cast<uint32_t>(got);
      for (; headerBytes < 2 && inflater.avail_in > 0; --inflater.avail_in)
        zlibHeader[headerBytes++] = *inflater.next_in++;
      if (headerBytes < 2) continue;
      if (headerBytes == 2) {
        if (!acceptableZlibHeader(zlibHeader[0], zlibHeader[1])) return failWith(SPNG_EIDAT_STREAM);
        headerBytes = 3;  // checked
      }
      if (inflater.avail_in == 0) continue;
    }
    if (!rowsDone) {
      // A batch after the partial row, in this block if it has the room.
      const size_t partial = filled % stride;
      if (filled - partial + batchBytes > blockBytes && !handOn()) return 0;
      inflater.next_out = block + filled;
      inflater.avail_out = static_cast<uint32_t>(batchBytes - partial);
    } else {
      if (beyond.empty()) beyond.resize(kBatchBytes);
      inflater.next_out = beyond.data();
      inflater.avail_out = static_cast<uint32_t>(beyond.size());
    }
    if (isal_inflate(&inflater) < 0) return failWith(SPNG_EIDAT_STREAM);
    const bool streamEnded = inflater.block_state == ISAL_BLOCK_FINISH;
    if (!rowsDone) {
      filled = static_cast<size_t>(inflater.next_out - block);
      if ((handed + filled / stride >= layout.height || streamEnded) && !handOn()) return 0;
    }
    if (streamEnded) {
      if (!rowsDone) return SPNG_EIDAT_TOO_SHORT;
      break;
    }
  }
  // Bytes after the stream's end in its last chunks, and empty chunks, are
  // passed over; their checksums still count.
  for (size_t got = 1; got > 0;)
    if (const int code = chunks.next(input.data(), input.size(), got); code != 0) return code;
  endOfRun = chunks.endOfRun();
  return 0;
}

// The inflater's work on a thread of its own, while this one unfilters.
// false when no thread is to be had.
bool readOverlapped(std::FILE* file, const RowLayout& layout, RowUnfilterer& unfilterer, uint64_t& endOfRun,
                    int& result) {
  const size_t blockBytes = kBatchesPerBlock * layout.batchRows * layout.stride;
  InflatedBlocks blocks(kBlocks, blockBytes);
  HandToUnfilterer out(blocks, layout.stride);
  uint64_t inflatedEnd = 0;
  bool outOfMemory = false;  // on the inflating thread, said on this one
  const auto inflate = [&]() noexcept {
    int code = 0;
    try {
      if (uint8_t* const first = blocks.empty(); first != nullptr)
        code = inflateRows(file, layout, first, blockBytes, out, inflatedEnd);
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    }
    blocks.end(code);
  };
  std::thread inflater;
  try {
    inflater = std::thread(inflate);
  } catch (const std::system_error&) {
    return false;
  }
  // Whatever leaves, the inflater is told to stop and is waited for.
  struct StopOnExit {
    InflatedBlocks& blocks;
    std::thread& thread;
    ~StopOnExit() {
      blocks.stop();
      thread.join();
    }
  } stopped{blocks, inflater};

  InflatedBlocks::Full full;
  int code = 0;
  while (blocks.next(full, code)) {
    const int unfiltered = unfilterer.take(full.data, full.rows);
    blocks.giveBack(full.data);
    if (unfiltered != 0) {
      result = unfiltered;
      return true;
    }
  }
  if (outOfMemory) throw std::bad_alloc();
  if (code == 0) endOfRun = inflatedEnd;
  result = code;
  return true;
}

}  // namespace

int readImageRows(std::FILE* file, const ImageRowsShape& shape, const ImageRowSink& sink, uint64_t& endOfRun) {
  const RowLayout layout(shape);
  RowUnfilterer unfilterer(layout, sink);
  // A frame's one very wide row takes memory only as it is inflated, once.
  int result = 0;
  if (layout.stride <= kBatchBytes && readOverlapped(file, layout, unfilterer, endOfRun, result)) return result;
  const size_t batchBytes = layout.batchRows * layout.stride;
  const std::unique_ptr<uint8_t[]> batch(new uint8_t[batchBytes]);
  UnfilterAtOnce out(unfilterer, layout.stride);
  const int code = inflateRows(file, layout, batch.get(), batchBytes, out, endOfRun);
  return out.code() != 0 ? out.code() : code;
}
