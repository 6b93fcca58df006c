/*
 * Guesses from raw bytes which frame size and pixel format a video really has, and words the guess
 * as advice for the user. lengthHint uses arithmetic alone, dividing the byte total by the frame
 * size of each candidate. rowLengthHint looks at the pixels of one frame and tries the row lengths
 * that the named sizes give. Both return an empty string when they have nothing to suggest.
 */
#include "stream_size_hints.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "frame_size.h"

namespace {

struct PixelFormat {
  const char* name;
  int channels;
};
constexpr PixelFormat kPixelFormats[] = {{"rgb24", 3}, {"rgba", 4}};

const char* formatName(int channels) { return channels == 4 ? "rgba" : "rgb24"; }

std::string describe(const StreamFormat& format) {
  return describeFrameSize({format.width, format.height}) + " " + formatName(format.channels);
}

// Sampling a few tens of thousands of bytes tells the row length as well as
// reading the whole frame, at no cost to the stream.
constexpr size_t kSamples = 1 << 16;

// Mean difference between a byte and the byte one row below it.
double rowMismatch(const uint8_t* bytes, size_t size, size_t rowBytes) {
  // -1 means no measure could be taken, as when a frame has a single row and so nothing below it.
  if (rowBytes == 0 || rowBytes >= size) return -1;
  const size_t span = size - rowBytes;
  // A 1920x1080 rgb24 frame has a span of 6215040 bytes, so the step is 94 and about 66000 bytes
  // are compared. Spans under twice kSamples are read byte by byte.
  const size_t step = std::max<size_t>(1, span / kSamples);
  uint64_t sum = 0, count = 0;
  for (size_t i = 0; i < span; i += step, ++count)
    sum += static_cast<uint64_t>(std::abs(bytes[i] - bytes[i + rowBytes]));
  return count == 0 ? -1 : static_cast<double>(sum) / static_cast<double>(count);
}

// A frame that looks wrong by this factor and by this many levels on average
// is not a borderline case: below either, say nothing.
constexpr double kClearlyBetter = 3;
constexpr double kLevelsOff = 4;

}  // namespace

std::string lengthHint(uint64_t bytesRead, const StreamFormat& given) {
  if (bytesRead == 0) return "";
  // Many sizes divide a long input; the ones frames mostly have come first.
  static const std::vector<std::string> mostUsed = {"hd1080", "hd720", "uhd2160", "4k",   "2k",    "qhd",    "nhd",
                                                    "hd480",  "vga",   "pal",     "ntsc", "wuxga", "uhd4320"};
  std::vector<const NamedFrameSize*> sizes;
  for (const std::string& name : mostUsed)
    for (const NamedFrameSize& named : namedFrameSizes())
      if (name == named.name) sizes.push_back(&named);
  // The whole table follows, repeating the sizes already listed; seen drops those repeats below,
  // along with names that share a width and height.
  for (const NamedFrameSize& named : namedFrameSizes()) sizes.push_back(&named);
  std::vector<std::string> fits;
  std::set<std::pair<int32_t, int32_t>> seen;
  for (const NamedFrameSize* named : sizes) {
    if (!seen.insert({named->size.width, named->size.height}).second) continue;
    for (const PixelFormat& pixels : kPixelFormats) {
      const StreamFormat candidate{named->size.width, named->size.height, pixels.channels};
      // Only the exact given format is skipped: the same size in the other pixel format stays a
      // candidate.
      if (candidate.width == given.width && candidate.height == given.height && candidate.channels == given.channels)
        continue;
      // One total can fit several readings: 24883200 bytes are 4 frames of 1920x1080 rgb24 and
      // also 3 of rgba.
      if (bytesRead % candidate.frameBytes() == 0)
        fits.push_back(describe(candidate) + " (" + std::to_string(bytesRead / candidate.frameBytes()) + " frames)");
    }
  }
  if (fits.empty()) return "";
  std::string text = std::to_string(bytesRead) + " bytes came in, a whole number of frames of ";
  constexpr size_t kNamed = 4;
  for (size_t i = 0; i < fits.size() && i < kNamed; ++i) text += (i == 0 ? "" : ", ") + fits[i];
  if (fits.size() > kNamed) text += " and other sizes";
  return text + ": give --size and --format as the video is (ffprobe shows it)";
}

std::string rowLengthHint(const uint8_t* frame, const StreamFormat& given) {
  // The caller must pass a whole frame of the given format, since samples are taken across all of
  // these bytes.
  const size_t size = given.frameBytes();
  const size_t givenRow = static_cast<size_t>(given.width) * static_cast<size_t>(given.channels);
  const double givenMismatch = rowMismatch(frame, size, givenRow);
  // This also ends the search when the mismatch is -1.
  if (givenMismatch < kLevelsOff) return "";
  // A set, because different sizes can share a row length: 2560 pixels of rgb24 and 1920 of rgba
  // are both 7680 bytes.
  std::set<size_t> rows;
  for (const NamedFrameSize& named : namedFrameSizes())
    for (const PixelFormat& pixels : kPixelFormats)
      rows.insert(static_cast<size_t>(named.size.width) * static_cast<size_t>(pixels.channels));
  size_t bestRow = 0;
  // The bar starts at a third of the given mismatch and drops with each better row. With 30 given,
  // a row must come in under 10; if one scores 8, the next must beat 8. On a tie the shorter row
  // stays, as the set runs upwards.
  double bestMismatch = givenMismatch / kClearlyBetter;
  for (const size_t row : rows) {
    if (row == givenRow) continue;
    if (const double mismatch = rowMismatch(frame, size, row); mismatch >= 0 && mismatch < bestMismatch) {
      bestRow = row;
      bestMismatch = mismatch;
    }
  }
  if (bestRow == 0) return "";
  // One row length reads as different widths in the two formats.
  std::string readings;
  for (const PixelFormat& pixels : kPixelFormats) {
    const size_t width = bestRow / static_cast<size_t>(pixels.channels);
    if (bestRow % static_cast<size_t>(pixels.channels) != 0) continue;
    const bool common =
        std::any_of(namedFrameSizes().begin(), namedFrameSizes().end(),
                    [width](const NamedFrameSize& n) { return static_cast<size_t>(n.size.width) == width; });
    // bestRow was built from a named width, so at least one format passes this test and readings
    // is not left empty.
    if (!common) continue;
    readings += (readings.empty() ? "" : " or ") + std::to_string(width) + " pixels of " + pixels.name;
  }
  return "the frames' rows line up at " + std::to_string(bestRow) + " bytes (" + readings + "), not at " +
         std::to_string(givenRow) + " (" + describe(given) +
         "): the frames are likely another size or format; give --size and --format as the video is (ffprobe "
         "shows it)";
}
