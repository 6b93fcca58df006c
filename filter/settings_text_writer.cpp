#include "settings_text_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace stripewash {

namespace {

// 770 digits after the first are more than any double's exact decimal
// expansion holds (767 significant digits at most), so the digits printed
// are the value's own, not rounded ones.
constexpr int kExpansionDigits = 770;
constexpr int kExpansionBytes = kExpansionDigits + 16;  // digit, point, exponent

constexpr uint64_t kTenTo10 = 10000000000ull;
constexpr uint64_t kTenTo11 = 100000000000ull;
constexpr uint64_t kTenTo16 = 10000000000000000ull;
constexpr uint64_t kTenTo17 = 100000000000000000ull;
constexpr uint32_t kTenTo5 = 100000;
constexpr uint32_t kTenTo6 = 1000000;

// A magnitude brought to six significant digits: digits is 100000..999999
// and exponent the power of ten of its first digit.
struct SixDigits {
  uint32_t digits;
  int exponent;
};

// Two roundings, both half up on the digits of the exact expansion: the
// eighteenth digit decides the seventeenth, then the seventh of those
// seventeen decides the sixth. A value just below a halfway point can so be
// raised; scenes saved so far hold texts made this way.
SixDigits roundToSixDigits(double magnitude) noexcept {
  char expansion[kExpansionBytes];
  const auto written =
      std::to_chars(expansion, expansion + sizeof expansion, magnitude, std::chars_format::scientific, kExpansionDigits);
  // "d.ddd...e+x or d.ddd...e-x": the first digit, then the others after the point.
  uint64_t eighteen = static_cast<uint64_t>(expansion[0] - '0');
  for (int i = 2; i < 2 + 17; ++i) eighteen = eighteen * 10 + static_cast<uint64_t>(expansion[i] - '0');

  const char* mark = expansion + 2 + kExpansionDigits;  // the 'e'
  int exponent = 0;
  std::from_chars(mark + 2, written.ptr, exponent);
  if (mark[1] == '-') exponent = -exponent;

  uint64_t seventeen = eighteen / 10 + (eighteen % 10 >= 5 ? 1 : 0);
  if (seventeen == kTenTo17) {
    seventeen = kTenTo16;
    ++exponent;
  }
  uint32_t six = static_cast<uint32_t>(seventeen / kTenTo11);
  if ((seventeen / kTenTo10) % 10 >= 5) ++six;
  if (six == kTenTo6) {
    six = kTenTo5;
    ++exponent;
  }
  return {six, exponent};
}

char* put(char* out, const char* text) noexcept {
  const size_t length = std::strlen(text);
  std::memcpy(out, text, length);
  return out + length;
}

// Where six's digits end once the zeros at its end are left out, but never
// before from.
int significantEnd(const char (&six)[6], int from) noexcept {
  int end = 6;
  while (end > from && six[end - 1] == '0') --end;
  return end;
}

// The point and the digits from `from` on, or nothing when only zeros follow.
char* putFraction(char* out, const char (&six)[6], int from) noexcept {
  const int end = significantEnd(six, from);
  if (end == from) return out;
  *out++ = '.';
  for (int i = from; i < end; ++i) *out++ = six[i];
  return out;
}

// General notation with six significant digits and a three-digit exponent.
char* putReal(char* out, double value) noexcept {
  // NaN has no text of its own; a NaN factor renders like 0, and "0" keeps
  // the rest of the record readable.
  if (std::isnan(value) || value == 0.0) return put(out, "0");
  if (std::signbit(value)) *out++ = '-';
  // Read back, 1e+999 lies beyond every double and gives the infinity again.
  if (std::isinf(value)) return put(out, "1e+999");

  const SixDigits rounded = roundToSixDigits(std::fabs(value));
  char six[6];
  uint32_t rest = rounded.digits;
  for (int i = 5; i >= 0; --i, rest /= 10) six[i] = static_cast<char>('0' + rest % 10);
  const int exponent = rounded.exponent;

  if (exponent < -4 || exponent >= 6) {
    *out++ = six[0];
    out = putFraction(out, six, 1);
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    *out++ = static_cast<char>('0' + magnitude / 100);
    *out++ = static_cast<char>('0' + magnitude / 10 % 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
    return out;
  }
  if (exponent < 0) {
    out = put(out, "0.");
    for (int zeros = -exponent - 1; zeros > 0; --zeros) *out++ = '0';
    const int end = significantEnd(six, 1);
    for (int i = 0; i < end; ++i) *out++ = six[i];
    return out;
  }
  for (int i = 0; i <= exponent; ++i) *out++ = six[i];
  return putFraction(out, six, exponent + 1);
}

char* putInteger(char* out, int32_t value) noexcept {
  return std::to_chars(out, out + 11, value).ptr;  // "-2147483648" is the longest
}

}  // namespace

void writeSettingsText(const LineSettings& settings, SettingsText& record) noexcept {
  // At most 3 x 11 + 2 x 13 + 4 = 63 characters: the record always ends in
  // a zero byte.
  std::memset(record.bytes, 0, sizeof record.bytes);
  char* out = record.bytes;
  out = putInteger(out, settings.stepSize);
  *out++ = ' ';
  out = putInteger(out, settings.softenMode);
  *out++ = ' ';
  out = putInteger(out, settings.thickness);
  *out++ = ' ';
  out = putReal(out, settings.darkFactor);
  *out++ = ' ';
  putReal(out, settings.boostFactor);
}

}  // namespace stripewash
