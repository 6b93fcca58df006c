/*
 * Builds the quoted string in one pass over the bytes. Plain ASCII is copied, a sequence that
 * utf8SequenceAt accepts is copied whole, and every other byte is escaped on its own, so the
 * result is valid UTF-8 whatever the input.
 */
#include "json_text.h"

#include <cstdio>

namespace {

// Length of the well-formed UTF-8 sequence of two to four bytes that starts
// at text[at], or 0.
size_t utf8SequenceAt(const std::string& text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // 0xc0 and 0xc1 could begin only overlong forms, and leads above 0xf4 only code points past
  // U+10FFFF.
  const size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                        : lead >= 0xe0 && lead <= 0xef ? 3
                        : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                       : 0;
  // The length is checked before the loop reads the following bytes, so a sequence cut off by the
  // end of the text gives 0.
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80) return 0;
  const auto second = static_cast<unsigned char>(text[at + 1]);
  // Overlong forms, surrogates and code points past U+10FFFF.
  if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second >= 0xa0) || (lead == 0xf0 && second < 0x90) ||
      (lead == 0xf4 && second >= 0x90))
    return 0;
  return length;
}

}  // namespace

std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7f && c != '<' && c != '>' && c != '&') {
      out += c;
    } else if (const size_t sequence = byte >= 0x80 ? utf8SequenceAt(text, at) : 0; sequence > 0) {
      out.append(text, at, sequence);
      // The loop's own increment steps over the last byte of the sequence.
      at += sequence - 1;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    }
  }
  return out + "\"";
}
