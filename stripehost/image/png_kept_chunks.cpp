/*
 * Asks a libspng context for the ancillary chunks worth passing on and appends each one present to
 * kept, rebuilt as a type and a body. readKeptChunks goes through the kinds in a fixed order, and
 * Body puts each together by chained calls that append its fields, ending in take(). libspng hands
 * profiles and texts over uncompressed, so they are deflated again here. An absent chunk is
 * skipped; another error ends the walk and leaves in kept what was appended before it.
 */
#include "png_kept_chunks.h"

#include <spng.h>
#include <zlib.h>

#include <cstring>
#include <new>

namespace {

class Body {
 public:
  explicit Body(const char* type) {
    // Exactly four letters, without the zero byte that ends the string.
    std::memcpy(chunk_.type, type, 4);
  }
  Body& u8(uint8_t value) {
    chunk_.body.push_back(value);
    return *this;
  }
  // High byte first, as PNG stores numbers: the year 2024 (0x07E8) becomes 07 E8.
  Body& u16(uint16_t value) { return u8(static_cast<uint8_t>(value >> 8)).u8(static_cast<uint8_t>(value)); }
  Body& u32(uint32_t value) {
    uint8_t bytes[4];
    putBigEndian32(bytes, value);
    return raw(bytes, 4);
  }
  Body& raw(const void* bytes, size_t size) {
    const auto* from = static_cast<const uint8_t*>(bytes);
    chunk_.body.insert(chunk_.body.end(), from, from + size);
    return *this;
  }
  // A keyword or name and the zero byte that ends it.
  Body& word(const char* text) { return raw(text, std::strlen(text) + 1); }
  Body& compressed(const void* bytes, size_t size) {
    // compressBound gives the worst case, so the output fits whatever the input. compress2 then
    // sets room to the bytes it made, and the second resize drops the rest.
    uLongf room = compressBound(static_cast<uLong>(size));
    const size_t at = chunk_.body.size();
    chunk_.body.resize(at + room);
    if (compress2(chunk_.body.data() + at, &room, static_cast<const Bytef*>(bytes), static_cast<uLong>(size), 9) != Z_OK)
      throw std::bad_alloc();
    chunk_.body.resize(at + room);
    return *this;
  }
  // Moves the chunk out, so this must be the last call on a Body.
  PngChunk take() { return std::move(chunk_); }

 private:
  PngChunk chunk_{};
};

constexpr uint8_t kDeflateMethod = 0;

// libspng's code for a chunk the file does not have.
bool absent(int code) { return code == SPNG_ECHUNKAVAIL; }

}  // namespace

int readKeptChunks(spng_ctx* context, std::vector<PngChunk>& kept) {
  int code = 0;
  // Keeps libspng's result in code. An absent chunk is no failure but leaves code nonzero, so the
  // code == 0 tests below skip it.
  const auto failed = [&](int result) {
    code = result;
    return result != 0 && !absent(result);
  };
  // The integer form is gamma times 100000, as the file stores it, so nothing is rounded: 45455
  // goes out as 00 00 B1 8F.
  uint32_t gamma = 0;
  if (failed(spng_get_gama_int(context, &gamma))) goto fail;
  if (code == 0) kept.push_back(Body("gAMA").u32(gamma).take());

  {
    // The braces end the scope of each block's locals before fail: a goto may not jump past an
    // initialisation into its scope.
    spng_chrm_int chromaticities{};
    if (failed(spng_get_chrm_int(context, &chromaticities))) goto fail;
    if (code == 0)
      kept.push_back(Body("cHRM")
                         .u32(chromaticities.white_point_x)
                         .u32(chromaticities.white_point_y)
                         .u32(chromaticities.red_x)
                         .u32(chromaticities.red_y)
                         .u32(chromaticities.green_x)
                         .u32(chromaticities.green_y)
                         .u32(chromaticities.blue_x)
                         .u32(chromaticities.blue_y)
                         .take());
  }
  {
    uint8_t intent = 0;
    if (failed(spng_get_srgb(context, &intent))) goto fail;
    if (code == 0) kept.push_back(Body("sRGB").u8(intent).take());
  }
  {
    spng_iccp profile{};
    if (failed(spng_get_iccp(context, &profile))) goto fail;
    if (code == 0)
      kept.push_back(
          Body("iCCP").word(profile.profile_name).u8(kDeflateMethod).compressed(profile.profile, profile.profile_len).take());
  }
  {
    spng_phys pixelSize{};
    if (failed(spng_get_phys(context, &pixelSize))) goto fail;
    if (code == 0)
      kept.push_back(Body("pHYs").u32(pixelSize.ppu_x).u32(pixelSize.ppu_y).u8(pixelSize.unit_specifier).take());
  }
  {
    uint32_t count = 0;
    // Without an array this call yields only the count; the second call fills that many entries.
    if (failed(spng_get_text(context, nullptr, &count))) goto fail;
    if (code == 0 && count > 0) {
      std::vector<spng_text> texts(count);
      if (failed(spng_get_text(context, texts.data(), &count))) goto fail;
      for (const spng_text& text : texts) {
        if (text.type == SPNG_TEXT) {
          kept.push_back(Body("tEXt").word(text.keyword).raw(text.text, text.length).take());
        } else if (text.type == SPNG_ZTXT) {
          kept.push_back(Body("zTXt").word(text.keyword).u8(kDeflateMethod).compressed(text.text, text.length).take());
        } else {
          Body body("iTXt");
          body.word(text.keyword).u8(text.compression_flag).u8(kDeflateMethod);
          // A missing tag still writes its ending zero byte, or a reader would take the next field
          // for it.
          body.word(text.language_tag != nullptr ? text.language_tag : "");
          body.word(text.translated_keyword != nullptr ? text.translated_keyword : "");
          if (text.compression_flag != 0)
            body.compressed(text.text, text.length);
          else
            body.raw(text.text, text.length);
          kept.push_back(body.take());
        }
      }
    }
  }
  {
    spng_time time{};
    if (failed(spng_get_time(context, &time))) goto fail;
    if (code == 0)
      kept.push_back(Body("tIME").u16(time.year).u8(time.month).u8(time.day).u8(time.hour).u8(time.minute).u8(time.second).take());
  }
  // Not code, which may still hold the absent result of the last chunk asked for.
  return 0;

fail:
  return code;
}
