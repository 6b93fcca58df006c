#include "other_format_writer.h"

#include <OpenImageIO/half.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <array>

#include "codec_threads.h"
#include "library_message.h"
#include "png_metadata.h"

namespace {

constexpr int kStripRows = 256;

// The output's header: the input's, metadata and windows and all, where the
// input had one, with the channels and samples this frame has.
OIIO::ImageSpec outputHeader(const PlanarImage& frame, const FrameOrigin& origin, const std::string& format,
                             const OIIO::ImageOutput& writer, const FrameWriteOptions& options, std::string& lost) {
  const auto* given = static_cast<const OIIO::ImageSpec*>(origin.header.get());
  OIIO::ImageSpec header = given != nullptr ? *given : OIIO::ImageSpec();
  const bool sameFormat = origin.header && origin.format == format;
  header.width = frame.width;
  header.height = frame.height;
  if (!origin.header) {
    header.full_width = frame.width;
    header.full_height = frame.height;
    // A PNG's colour is never premultiplied; the writer must not divide it.
    header.attribute("oiio:UnassociatedAlpha", 1);
  }
  header.depth = header.full_depth = 1;
  header.tile_width = header.tile_height = header.tile_depth = 0;
  header.deep = false;
  switch (origin.samples) {
    case SampleKind::Bits8:
      header.format = OIIO::TypeDesc::UINT8;
      break;
    case SampleKind::Bits16:
      if (!origin.header) header.format = OIIO::TypeDesc::UINT16;
      break;  // else as the input had it: 10-bit DPX stays 10-bit
    case SampleKind::Float:
      if (given == nullptr || !given->format.is_floating_point()) header.format = OIIO::TypeDesc::HALF;
      break;
  }
  if (!sameFormat) {
    // The input's compression and bit packing are its format's words.
    header.erase_attribute("compression");
    header.erase_attribute("oiio:BitsPerSample");
  }
  if (options.quality > 0) header.attribute("compression", "jpeg:" + std::to_string(options.quality));

  std::vector<std::string> names{"R", "G", "B"};
  const bool alpha = !frame.alpha.empty();
  if (alpha && writer.supports("alpha")) {
    names.push_back("A");
  } else if (alpha) {
    lost = "alpha (" + format + " holds none)";
  }
  if (!origin.extraChannels.empty()) {
    if (writer.supports("nchannels")) {
      names.insert(names.end(), origin.extraChannels.begin(), origin.extraChannels.end());
    } else {
      lost += (lost.empty() ? "" : "; ") + extraChannelsLost(origin, format);
    }
  }
  header.nchannels = static_cast<int>(names.size());
  header.channelnames = names;
  header.channelformats.clear();
  header.alpha_channel = names.size() > 3 && names[3] == "A" ? 3 : -1;
  header.z_channel = -1;
  return header;
}

// The open writer's description of the file it is writing, samples as it
// settled on them: the member the library's accessor returns, read through
// the writer's base class.
struct OpenedFile : OIIO::ImageOutput {
  static const OIIO::ImageSpec& of(const OIIO::ImageOutput& writer) { return writer.*(&OpenedFile::m_spec); }
};

// An extra channel's float in 0..1 for a whole-number output: NaN as 0.
float normalised(float value) { return value > 0 ? std::min(value, 1.0f) : 0.0f; }

// One strip of rows interleaved as the writer takes them.
template <typename Sample, typename FromBits, typename AlphaFromBits, typename FromExtra>
bool writeRows(OIIO::ImageOutput& writer, const OIIO::ImageSpec& header, const PlanarImage& frame,
               const FrameOrigin& origin, OIIO::TypeDesc type, FromBits fromBits, AlphaFromBits alphaFromBits,
               FromExtra fromExtra, std::string& error) {
  const size_t width = size_t(frame.width);
  const size_t channels = size_t(header.nchannels);
  const bool alpha = header.alpha_channel == 3;
  const size_t firstExtra = alpha ? 4 : 3;
  const size_t extras = channels - firstExtra;
  const size_t extrasPerPixel = origin.extraChannels.size();
  std::vector<Sample> strip(width * channels * kStripRows);
  for (int top = 0; top < frame.height; top += kStripRows) {
    const int rows = std::min(kStripRows, frame.height - top);
    const size_t first = size_t(top) * width, count = size_t(rows) * width;
    Sample* pixel = strip.data();
    for (size_t i = first; i < first + count; ++i, pixel += channels) {
      pixel[0] = fromBits(frame.red[i]);
      pixel[1] = fromBits(frame.green[i]);
      pixel[2] = fromBits(frame.blue[i]);
      if (alpha) pixel[3] = alphaFromBits(frame.alpha[i]);
      for (size_t e = 0; e < extras; ++e) pixel[firstExtra + e] = fromExtra(origin.extras[i * extrasPerPixel + e]);
    }
    if (!writer.write_scanlines(header.y + top, header.y + top + rows, header.z, type, strip.data())) {
      error = "cannot write: " + libraryMessage(writer.geterror());
      return false;
    }
  }
  return true;
}

}  // namespace

bool writeOtherFormat(const std::string& path, const std::string& format, const PlanarImage& frame,
                      const FrameOrigin& origin, const std::vector<PngChunk>& kept, const FrameWriteOptions& options,
                      std::string& lost, std::string& error) {
  useCodecThreads(options.png.threads);
  std::unique_ptr<OIIO::ImageOutput> writer = OIIO::ImageOutput::create(format);
  if (!writer) {
    error = "no writer for the " + format + " format (" + libraryMessage(OIIO::geterror()) + ")";
    return false;
  }
  OIIO::ImageSpec header = outputHeader(frame, origin, format, *writer, options, lost);
  if (!origin.header) addPngMetadata(kept, header);
  writer->threads(static_cast<int>(std::max(1u, options.png.threads)));
  if (!writer->open(path, header)) {
    error = "cannot write: " + libraryMessage(writer->geterror());
    return false;
  }
  // The writer settles on the samples its format holds, which only the open
  // writer can say; the frame's 8 bits go back by the rule for those, and
  // the header must say which encoding that leaves: sRGB where scene-linear
  // floats became whole numbers, linear where display values become floats.
  const OIIO::TypeDesc held = OpenedFile::of(*writer).format;
  const bool floatsIn = origin.samples == SampleKind::Float, floatsOut = held.is_floating_point();
  const char* encoding = floatsIn && !floatsOut && options.transfer == FloatTransfer::Srgb ? "sRGB"
                         : !floatsIn && floatsOut                                          ? "Linear"
                                                                                           : nullptr;
  if (encoding != nullptr && header.get_string_attribute("oiio:ColorSpace") != encoding) {
    writer->close();
    header.attribute("oiio:ColorSpace", encoding);
    if (!writer->open(path, header)) {
      error = "cannot write: " + libraryMessage(writer->geterror());
      return false;
    }
  }
  const FloatSamples linear(FloatTransfer::Linear);
  bool written = false;
  if (held.basetype == OIIO::TypeDesc::UINT8) {
    const auto same = [](uint8_t v) { return v; };
    written = writeRows<uint8_t>(
        *writer, header, frame, origin, OIIO::TypeDesc::UINT8, same, same,
        [](float v) { return static_cast<uint8_t>(normalised(v) * 255 + 0.5f); }, error);
  } else if (held.basetype == OIIO::TypeDesc::UINT16) {
    const auto wide = [](uint8_t v) { return to16Bits(v); };
    written = writeRows<uint16_t>(
        *writer, header, frame, origin, OIIO::TypeDesc::UINT16, wide, wide,
        [](float v) { return static_cast<uint16_t>(normalised(v) * 65535 + 0.5f); }, error);
  } else if (held.basetype == OIIO::TypeDesc::HALF) {
    // Halves as the file stores them, each 8-bit value's from a table: no
    // floats for the library to convert.
    const FloatSamples colour(origin.samples == SampleKind::Float ? options.transfer : FloatTransfer::Srgb);
    std::array<half, 256> colourHalves, coverageHalves;
    for (int v = 0; v < 256; ++v) {
      colourHalves[v] = half(colour.fromBits(static_cast<uint8_t>(v)));
      coverageHalves[v] = half(linear.fromBits(static_cast<uint8_t>(v)));
    }
    written = writeRows<half>(
        *writer, header, frame, origin, OIIO::TypeDesc::HALF, [&colourHalves](uint8_t v) { return colourHalves[v]; },
        [&coverageHalves](uint8_t v) { return coverageHalves[v]; }, [](float v) { return half(v); }, error);
  } else {
    // Floats: through the transfer the input came by. A frame that came as
    // whole numbers is taken as display values, sRGB-encoded.
    const FloatSamples colour(origin.samples == SampleKind::Float ? options.transfer : FloatTransfer::Srgb);
    const auto decoded = [&colour](uint8_t v) { return colour.fromBits(v); };
    const auto coverage = [&linear](uint8_t v) { return linear.fromBits(v); };
    written = writeRows<float>(
        *writer, header, frame, origin, OIIO::TypeDesc::FLOAT, decoded, coverage, [](float v) { return v; }, error);
  }
  const bool closed = writer->close();
  if (written && !closed) error = "cannot write: " + libraryMessage(writer->geterror());
  return written && closed;
}
