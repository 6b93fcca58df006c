#include "other_format_reader.h"

#include <OpenImageIO/half.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "codec_threads.h"
#include "library_message.h"

namespace {

// Rows read at once: small enough that the buffer stays in cache, large
// enough that a strip-organised file is read a strip at a time.
constexpr int kStripRows = 256;

std::string sampleName(const OIIO::TypeDesc& format) {
  switch (format.basetype) {
    case OIIO::TypeDesc::UINT8:
    case OIIO::TypeDesc::INT8:
      return "8-bit";
    case OIIO::TypeDesc::UINT16:
    case OIIO::TypeDesc::INT16:
      return "16-bit";
    case OIIO::TypeDesc::UINT32:
    case OIIO::TypeDesc::INT32:
      return "32-bit";
    case OIIO::TypeDesc::HALF:
      return "half-float";
    case OIIO::TypeDesc::DOUBLE:
      return "double-float";
    default:
      return "float";
  }
}

SampleKind kindOf(const OIIO::TypeDesc& format) {
  if (format.basetype == OIIO::TypeDesc::UINT8) return SampleKind::Bits8;
  if (format.is_floating_point()) return SampleKind::Float;
  return SampleKind::Bits16;  // every other whole-number sample, rounded as 16 bits are
}

}  // namespace

bool OtherFormatReader::openInput(std::string& error, OIIO::ImageSpec& header) {
  // Colour as the file stores it: the filter's business is the samples,
  // not undoing a premultiplication the file never had.
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  useCodecThreads(threads_);
  // The reader that takes the file is found by trying them on it; opening
  // it fills in the header.
  input_ = OIIO::ImageInput::create(path_, false, &config);
  if (input_ && input_->open(path_, header, config)) {
    input_->threads(static_cast<int>(std::max(1u, threads_)));
    return true;
  }
  error = libraryMessage(input_ ? input_->geterror() : OIIO::geterror());
  input_.reset();
  return false;
}

bool OtherFormatReader::open(const std::string& path, const FrameReadOptions& options, std::string& error) {
  path_ = path;
  threads_ = options.threads;
  if (!openInput(error, header_)) {
    const std::string why = error;
    // A file its name's reader takes for one of its own is that format's,
    // damaged; one no reader takes is no image file stripehost knows.
    std::unique_ptr<OIIO::ImageInput> named = OIIO::ImageInput::create(path);
    if (named && named->valid_file(path)) {
      error = "not a readable " + std::string(named->format_name()) + " image (" + why + "): truncated or damaged?";
    } else {
      error = "not a PNG file, nor one of another format stripehost reads (" + why + ")";
    }
    OIIO::geterror();
    return false;
  }
  format_ = input_->format_name();
  const OIIO::ImageSpec& header = fileHeader();
  if (header.deep) {
    error = "holds deep data (samples at several depths per pixel), which has no 8-bit frame to filter";
    return false;
  }
  if (header.width <= 0 || header.height <= 0 || header.depth > 1 || header.nchannels <= 0) {
    error = "not a readable " + std::string(input_->format_name()) + " image: it claims " +
            std::to_string(header.width) + " x " + std::to_string(header.height) + " pixels";
    if (header.depth > 1) error += " in " + std::to_string(header.depth) + " slices";
    return false;
  }
  // Past these no real frame goes; a lying header's numbers would overflow
  // the sizes and coordinates worked out from them.
  constexpr int kMostChannels = 1024;
  constexpr int kFarthestOrigin = 1 << 30;
  if (header.nchannels > kMostChannels || std::abs(header.x) > kFarthestOrigin ||
      std::abs(header.y) > kFarthestOrigin) {
    error = "not a readable " + std::string(input_->format_name()) + " image: it claims " +
            std::to_string(header.nchannels) + " channels at " + std::to_string(header.x) + ", " +
            std::to_string(header.y);
    return false;
  }
  const uint64_t pixels = uint64_t(header.width) * uint64_t(header.height);
  if (pixels > options.maxPixels) {
    error = "image of " + std::to_string(header.width) + " x " + std::to_string(header.height) +
            " pixels is above the limit of " + std::to_string(options.maxPixels) + " pixels (" + options.limitNamed +
            ")";
    return false;
  }
  samples_ = kindOf(header.format);
  if (samples_ == SampleKind::Float) {
    floats_ = std::make_unique<FloatSamples>(options.transfer);
    linear_ = std::make_unique<FloatSamples>(FloatTransfer::Linear);
  }

  // The colour channels, then alpha, then whatever else the file holds.
  alpha_ = header.alpha_channel >= 0 && header.alpha_channel < header.nchannels ? header.alpha_channel : -1;
  std::vector<int> others;
  for (int c = 0; c < header.nchannels; ++c)
    if (c != alpha_) others.push_back(c);
  const bool grey = others.size() < 3;
  if (grey && others.empty()) {  // alpha alone: a matte, shown as grey
    others.push_back(alpha_);
    alpha_ = -1;
  }
  for (int i = 0; i < 3; ++i) colour_[i] = others[grey ? 0 : static_cast<size_t>(i)];
  extras_.assign(others.begin() + (grey ? 1 : 3), others.end());

  const bool plain = samples_ == SampleKind::Bits8 && !grey && extras_.empty();
  if (!plain) {
    kind_ = sampleName(header.format) + " " + input_->format_name() + (grey ? " grey" : " RGB") +
            (alpha_ >= 0 ? " with alpha" : "");
    if (!extras_.empty()) kind_ += " and " + std::to_string(extras_.size()) + " more channels";
    if (samples_ == SampleKind::Float)
      kind_ += options.transfer == FloatTransfer::Srgb ? ", taken as scene-linear through the sRGB transfer"
                                                       : ", taken as it is (--float-transfer linear)";
  }
  if (input_->seek_subimage(1, 0)) {
    int count = 2;
    while (count < 10000 && input_->seek_subimage(count, 0)) ++count;
    note_ = "has " + std::to_string(count) + " subimages; only the first is rendered and written";
  } else if (input_->seek_subimage(0, 1)) {
    note_ = "has MIP levels; only the full-size level is rendered and written";
  }
  OIIO::geterror();
  const bool back = input_->seek_subimage(0, 0);
  const std::string seeking = input_->geterror();  // and what looking for more subimages left behind
  if (!back) {
    error = "not a readable " + std::string(input_->format_name()) + " image (" + libraryMessage(seeking) + ")";
    return false;
  }
  std::error_code unknown;
  fileBytes_ = std::filesystem::file_size(path, unknown);
  if (unknown) fileBytes_ = 0;
  // The PNM reader holds the whole file from its opening on: closed until
  // the frame's turn comes, so that frames waiting for memory hold none.
  if (format_ == "pnm") input_.reset();
  opened_ = true;
  return true;
}

int OtherFormatReader::stripRows() const {
  const OIIO::ImageSpec& header = fileHeader();
  const int tile = header.tile_width > 0 ? std::max(1, header.tile_height) : 1;
  return std::min(header.height, (kStripRows + tile - 1) / tile * tile);
}

uint64_t OtherFormatReader::heldBytes() const {
  const uint64_t extras = uint64_t(width()) * uint64_t(height()) * extras_.size() * sizeof(float);
  const uint64_t strip = uint64_t(width()) * uint64_t(stripRows()) * uint64_t(fileHeader().nchannels) * sizeof(float);
  return extras + strip;
}

uint64_t OtherFormatReader::libraryHeldBytes() const {
  // The readers that decode the whole file at the first row asked for, and
  // what they keep of it (as a process's peak grows by, reading one).
  const OIIO::ImageSpec& header = fileHeader();
  const uint64_t samples = uint64_t(width()) * uint64_t(height()) * uint64_t(header.nchannels);
  if (format_ == "pnm") return fileBytes_;  // the whole file, from its opening on
  if (format_ == "targa" || format_ == "iff") return samples * header.format.size();
  if (format_ == "webp") return uint64_t(width()) * uint64_t(height()) * 4;  // as 8-bit RGBA
  if (format_ == "jpeg2000") return samples * 4;                             // a 32-bit integer a sample
  return 0;
}

bool OtherFormatReader::begin(DecodedFrame& decoded, std::string& error) {
  if (!opened_ || begun_) {
    error = "no image opened";
    return false;
  }
  begun_ = true;
  if (!input_) {
    std::string why;
    OIIO::ImageSpec now;
    if (!openInput(why, now) || now.width != header_.width || now.height != header_.height ||
        now.nchannels != header_.nchannels || now.format != header_.format) {
      error = "not a readable " + format_ + " image any more (" + (why.empty() ? "its header changed" : why) +
              "): changed since it was opened?";
      input_.reset();
      return false;
    }
  }
  const OIIO::ImageSpec& header = fileHeader();
  decoded.convertedFrom = kind_;
  decoded.kept.clear();
  FrameOrigin& origin = decoded.origin;
  origin.format = format_;
  origin.samples = samples_;
  origin.header = std::make_shared<const OIIO::ImageSpec>(header);  // opaque to the host
  origin.extraChannels.clear();
  for (int c : extras_) origin.extraChannels.push_back(header.channel_name(c));
  PlanarImage& image = decoded.image;
  image = PlanarImage();
  image.width = header.width;
  image.height = header.height;
  // Reserved, not touched: the rows take memory as they are read, and the
  // planes never move while the filter reads the rows already published.
  const size_t pixels = size_t(header.width) * size_t(header.height);
  for (std::vector<uint8_t>* plane : {&image.red, &image.green, &image.blue}) plane->reserve(pixels);
  if (alpha_ >= 0) image.alpha.reserve(pixels);
  origin.extras.clear();
  origin.extras.reserve(pixels * extras_.size());
  return true;
}

template <typename Sample, typename To8Bits, typename AlphaTo8Bits>
bool OtherFormatReader::fillRows(DecodedFrame& decoded, std::string& error,
                                 const std::function<void(int32_t)>& published, OIIO::TypeDesc type, To8Bits to8Bits,
                                 AlphaTo8Bits alphaTo8Bits, float extraScale) {
  const OIIO::ImageSpec& header = fileHeader();
  PlanarImage& image = decoded.image;
  std::vector<float>& extras = decoded.origin.extras;
  const size_t width = size_t(header.width);
  const size_t channels = size_t(header.nchannels);
  const int stripRows = this->stripRows();
  std::vector<Sample> strip(width * channels * size_t(stripRows));
  // Samples asked for as the file holds them go straight into the strip:
  // asked for by name, the library reads each call's rows into a buffer of
  // its own (64 MB for scanlines, mapped afresh every time) and copies them.
  const OIIO::TypeDesc asked = type == header.format && header.channelformats.empty() ? OIIO::TypeDesc::UNKNOWN : type;
  for (int top = 0; top < header.height; top += stripRows) {
    const int rows = std::min(stripRows, header.height - top);
    // A tiled file is read a row of tiles at a time: the library's scanline
    // reading of tiles divides by zero on some of its readers' files.
    const bool read =
        header.tile_width > 0
            ? input_->read_tiles(0, 0, header.x, header.x + header.width, header.y + top, header.y + top + rows,
                                 header.z, header.z + 1, 0, header.nchannels, asked, strip.data())
            : input_->read_scanlines(0, 0, header.y + top, header.y + top + rows, header.z, 0, header.nchannels, asked,
                                     strip.data());
    if (!read) {
      error = "not a readable " + std::string(input_->format_name()) + " image (" + libraryMessage(input_->geterror()) +
              "): truncated or damaged?";
      return false;
    }
    const size_t first = size_t(top) * width, count = size_t(rows) * width;
    for (std::vector<uint8_t>* plane : {&image.red, &image.green, &image.blue}) plane->resize(first + count);
    uint8_t* const red = image.red.data() + first;
    uint8_t* const green = image.green.data() + first;
    uint8_t* const blue = image.blue.data() + first;
    const Sample* pixel = strip.data();
    for (size_t i = 0; i < count; ++i, pixel += channels) {
      red[i] = to8Bits(pixel[colour_[0]]);
      green[i] = to8Bits(pixel[colour_[1]]);
      blue[i] = to8Bits(pixel[colour_[2]]);
    }
    if (alpha_ >= 0) {
      image.alpha.resize(first + count);
      uint8_t* const alpha = image.alpha.data() + first;
      pixel = strip.data();
      for (size_t i = 0; i < count; ++i, pixel += channels) alpha[i] = alphaTo8Bits(pixel[alpha_]);
    }
    if (!extras_.empty()) {
      pixel = strip.data();
      for (size_t i = 0; i < count; ++i, pixel += channels)
        for (int c : extras_) extras.push_back(static_cast<float>(pixel[c]) * extraScale);
    }
    published(top + rows);
  }
  // Some readers (JPEG's) fill what a cut file lacks with grey, succeed and
  // only leave the complaint behind.
  if (const std::string late = input_->geterror(); !late.empty()) {
    error = "not a readable " + std::string(input_->format_name()) + " image (" + libraryMessage(late) +
            "): truncated or damaged?";
    return false;
  }
  return true;
}

bool OtherFormatReader::decodeRows(DecodedFrame& decoded, std::string& error,
                                   const std::function<void(int32_t)>& published) {
  bool ok = false;
  try {
    if (begun_) {
      switch (samples_) {
        case SampleKind::Bits8: {
          const auto same = [](uint8_t v) { return v; };
          ok = fillRows<uint8_t>(decoded, error, published, OIIO::TypeDesc::UINT8, same, same, 1.0f / 255);
          break;
        }
        case SampleKind::Bits16: {
          const auto rounded = [](uint16_t v) { return to8Bits(v); };
          ok = fillRows<uint16_t>(decoded, error, published, OIIO::TypeDesc::UINT16, rounded, rounded, 1.0f / 65535);
          break;
        }
        case SampleKind::Float: {
          // Alpha is a coverage, not a colour: no transfer function for it.
          const FloatSamples& colour = *floats_;
          const FloatSamples& coverage = *linear_;
          if (fileHeader().format == OIIO::TypeDesc::HALF) {
            // Read as stored, each half's 8 bits from a table of every half.
            std::vector<uint8_t> colourBits(size_t{1} << 16), coverageBits(size_t{1} << 16);
            for (uint32_t bits = 0; bits < colourBits.size(); ++bits) {
              half sample;
              sample.setBits(static_cast<uint16_t>(bits));
              const float value = sample;
              colourBits[bits] = colour.to8Bits(value);
              coverageBits[bits] = coverage.to8Bits(value);
            }
            ok = fillRows<half>(
                decoded, error, published, OIIO::TypeDesc::HALF, [&colourBits](half v) { return colourBits[v.bits()]; },
                [&coverageBits](half v) { return coverageBits[v.bits()]; }, 1.0f);
            break;
          }
          ok = fillRows<float>(
              decoded, error, published, OIIO::TypeDesc::FLOAT, [&colour](float v) { return colour.to8Bits(v); },
              [&coverage](float v) { return coverage.to8Bits(v); }, 1.0f);
          break;
        }
      }
    }
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  PlanarImage& image = decoded.image;
  if (!ok) {
    // Whatever reads the frame meanwhile finds every row, and throws it away.
    const size_t pixels = size_t(image.width) * size_t(image.height);
    for (std::vector<uint8_t>* plane : {&image.red, &image.green, &image.blue}) plane->resize(pixels);
    if (alpha_ >= 0) image.alpha.resize(pixels);
  }
  input_.reset();  // the file closed as soon as it is read
  return ok;
}
