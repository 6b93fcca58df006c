/*
 * Carries an ICC profile, three texts and the pixel density between PNG chunks and an OpenImageIO
 * header, with one function for each direction. addPngMetadata walks the kept chunks and turns the
 * types it knows into header attributes; pngChunksOf reads the same attributes and builds chunks
 * from them. Both go through one keyword table, so a text maps alike either way. What is absent or
 * malformed is passed over without an error.
 */
#include "png_metadata.h"

#include <stripehost/image/png_kept_chunks.h>
#include <stripehost/image/png_text_limits.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The PNG text keywords with an attribute of the same meaning.
struct TextWord {
  const char* keyword;
  const char* attribute;
};
constexpr TextWord kTextWords[] = {
    {"Description", "ImageDescription"}, {"Author", "Artist"}, {"Copyright", "Copyright"}};

// A chunk type is four bytes with no terminator, hence a comparison by length.
bool isType(const PngChunk& chunk, const char* type) { return std::memcmp(chunk.type, type, 4) == 0; }

// A zlib stream of at most kMostTextBytes, inflated; false for anything else.
bool inflated(const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  int code = Z_OK;
  uint8_t buffer[65536];
  // inflate returns Z_OK while it makes progress, so the loop ends at the stream's end, on damage,
  // or with Z_BUF_ERROR once a truncated stream has no input left. Only Z_STREAM_END counts as
  // success; after a failure out may still hold partial bytes.
  while (code == Z_OK) {
    stream.next_out = buffer;
    stream.avail_out = sizeof buffer;
    code = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
    // Checked after each piece, the last one included, so a small stream that expands hugely stops
    // at most one buffer past the limit.
    if (out.size() > kMostTextBytes) code = Z_DATA_ERROR;
  }
  inflateEnd(&stream);
  return code == Z_STREAM_END;
}

PngChunk chunk(const char* type, const std::vector<uint8_t>& body) {
  PngChunk made{{type[0], type[1], type[2], type[3]}, body};
  return made;
}

uint32_t bigEndian32(const uint8_t* from) {
  return uint32_t{from[0]} << 24 | uint32_t{from[1]} << 16 | uint32_t{from[2]} << 8 | from[3];
}

}  // namespace

void addPngMetadata(const std::vector<PngChunk>& kept, OIIO::ImageSpec& header) {
  for (const PngChunk& found : kept) {
    const std::vector<uint8_t>& body = found.body;
    if (isType(found, "iCCP")) {
      // name, a zero, the method (0: zlib), the profile
      const auto* end = static_cast<const uint8_t*>(std::memchr(body.data(), 0, body.size()));
      std::vector<uint8_t> profile;
      // The data starts two bytes after the name, past the zero and the method byte; a body that
      // ends sooner is skipped.
      if (end != nullptr && end + 2 <= body.data() + body.size() &&
          inflated(end + 2, size_t(body.data() + body.size() - (end + 2)), profile) && !profile.empty())
        header.attribute("ICCProfile", OIIO::TypeDesc(OIIO::TypeDesc::UINT8, int(profile.size())), profile.data());
    } else if (isType(found, "tEXt")) {
      const auto* end = static_cast<const uint8_t*>(std::memchr(body.data(), 0, body.size()));
      if (end == nullptr) continue;
      const std::string keyword(reinterpret_cast<const char*>(body.data()), size_t(end - body.data()));
      const std::string text(reinterpret_cast<const char*>(end + 1), size_t(body.data() + body.size() - (end + 1)));
      for (const TextWord& word : kTextWords)
        if (keyword == word.keyword) header.attribute(word.attribute, text);
    } else if (isType(found, "pHYs") && body.size() == 9 && body[8] == 1) {
      // pixels per metre, as pixels per centimetre
      header.attribute("XResolution", float(bigEndian32(body.data())) / 100);
      // The vertical density follows in the next four bytes: 3780 per metre becomes 37.8 per
      // centimetre.
      header.attribute("YResolution", float(bigEndian32(body.data() + 4)) / 100);
      header.attribute("ResolutionUnit", "cm");
    }
  }
}

std::vector<PngChunk> pngChunksOf(const OIIO::ImageSpec& header) {
  std::vector<PngChunk> chunks;
  if (const OIIO::ParamValue* icc = header.find_attribute("ICCProfile");
      icc != nullptr && icc->type().basetype == OIIO::TypeDesc::UINT8) {
    // An array of bytes, said as one value of that many bytes.
    const auto* profile = static_cast<const uint8_t*>(icc->data());
    const uLong bytes = uLong(icc->type().size() * size_t(icc->nvalues()));
    // The worst-case compressed size; compress2 replaces it with the real one, to which the body
    // is then trimmed.
    uLongf size = compressBound(bytes);
    std::vector<uint8_t> body{'I', 'C', 'C', ' ', 'P', 'r', 'o', 'f', 'i', 'l', 'e', 0, 0};
    const size_t head = body.size();
    body.resize(head + size);
    if (bytes > 0 && compress2(body.data() + head, &size, profile, bytes, 6) == Z_OK) {
      body.resize(head + size);
      chunks.push_back(chunk("iCCP", body));
    }
  }
  for (const TextWord& word : kTextWords) {
    const std::string text = header.get_string_attribute(word.attribute);
    if (text.empty()) continue;
    std::vector<uint8_t> body(word.keyword, word.keyword + std::strlen(word.keyword));
    body.push_back(0);
    body.insert(body.end(), text.begin(), text.end());
    chunks.push_back(chunk("tEXt", body));
  }
  const float x = header.get_float_attribute("XResolution"), y = header.get_float_attribute("YResolution");
  const std::string unit = header.get_string_attribute("ResolutionUnit");
  // Factor from the header's unit to metres: 300 per inch times 39.37 gives 11811. An unknown or
  // missing unit gives 0, and then no pHYs is made.
  const double perMetre = unit == "cm" ? 100 : unit == "in" || unit == "inch" ? 100 / 2.54 : 0;
  // The upper bound keeps the rounded values within the chunk's 32-bit fields.
  if (x > 0 && y > 0 && perMetre > 0 && x * perMetre < 4e9 && y * perMetre < 4e9) {
    std::vector<uint8_t> body(9);
    putBigEndian32(body.data(), uint32_t(std::lround(x * perMetre)));
    putBigEndian32(body.data() + 4, uint32_t(std::lround(y * perMetre)));
    body[8] = 1;  // the metre
    chunks.push_back(chunk("pHYs", body));
  }
  return chunks;
}
