// Files of every format OpenImageIO reads, read in strips of rows straight
// into the filter's 8-bit planes by the rules of sample_conversion.h, with
// no float image buffer between.
#pragma once

#include <OpenImageIO/imageio.h>
#include <stripehost/image/formats_library.h>

#include <memory>
#include <string>
#include <vector>

class OtherFormatReader final : public OtherFormatInput {
 public:
  // Reads the header only; the pixel limit applies here. Errors do not
  // repeat the path.
  bool open(const std::string& path, const FrameReadOptions& options, std::string& error);
  int32_t width() const override { return fileHeader().width; }
  int32_t height() const override { return fileHeader().height; }
  bool hasAlpha() const override { return alpha_ >= 0; }
  uint64_t heldBytes() const override;
  uint64_t libraryHeldBytes() const override;
  std::string note() const override { return note_; }

  bool begin(DecodedFrame& decoded, std::string& error) override;
  bool decodeRows(DecodedFrame& decoded, std::string& error, const std::function<void(int32_t)>& published) override;

 private:
  const OIIO::ImageSpec& fileHeader() const { return header_; }
  // Rows read at once: whole rows of tiles for a tiled file.
  int stripRows() const;
  template <typename Sample, typename To8Bits, typename AlphaTo8Bits>
  bool fillRows(DecodedFrame& decoded, std::string& error, const std::function<void(int32_t)>& published,
                OIIO::TypeDesc type, To8Bits to8Bits, AlphaTo8Bits alphaTo8Bits, float extraScale);

  // The file opened with the settings its reading takes; errors do not
  // repeat the path.
  bool openInput(std::string& error, OIIO::ImageSpec& header);

  std::string path_;
  unsigned threads_ = 1;
  std::unique_ptr<OIIO::ImageInput> input_;  // closed once read, and meanwhile for some formats
  uint64_t fileBytes_ = 0;
  bool opened_ = false;
  OIIO::ImageSpec header_;
  std::unique_ptr<FloatSamples> floats_, linear_;  // colour, and alpha
  SampleKind samples_ = SampleKind::Bits8;
  int colour_[3] = {0, 0, 0};  // the file's channel for red, green, blue (the same one for grey)
  int alpha_ = -1;
  std::vector<int> extras_;
  std::string format_;  // the library's name for it
  std::string kind_;    // "16-bit RGB", ... when not 8-bit RGB(A)
  std::string note_;
  bool begun_ = false;
};
