#include "settings_text_reader.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

namespace stripewash {

namespace {

constexpr int kRecordBytes = SETTINGS_RECORD_BYTES;
// Longest integer text taken, sign and base prefix included.
constexpr int kIntegerCharacters = 15;
// Longest real text taken.
constexpr int kRealCharacters = 28;

// Tab, line feed, vertical tab, form feed, carriage return and space; a zero
// byte is not whitespace.
bool isWhitespace(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool isDecimalDigit(char c) noexcept { return c >= '0' && c <= '9'; }

bool isSign(char c) noexcept { return c == '+' || c == '-'; }

bool isExponentMarker(char c) noexcept { return c == 'e' || c == 'E'; }

// The value of c as a digit of base, or -1 when it is none.
int digitValue(char c, int base) noexcept {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

int32_t clampedToInt32(uint64_t magnitude, bool negative) noexcept {
  constexpr uint64_t kLargestPositive = std::numeric_limits<int32_t>::max();
  if (negative) return magnitude > kLargestPositive ? std::numeric_limits<int32_t>::min()
                                                    : static_cast<int32_t>(-static_cast<int64_t>(magnitude));
  return magnitude > kLargestPositive ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

// The double nearest to the longest beginning of text[0..length) that reads
// as a decimal number, 0 when none does, an infinity beyond the range.
double nearestDouble(const char* text, int length) noexcept {
  int next = 0;
  const bool negative = next < length && text[next] == '-';
  if (next < length && isSign(text[next])) ++next;
  const int mantissaStart = next;
  int mantissaDigits = 0;
  for (; next < length && isDecimalDigit(text[next]); ++next) ++mantissaDigits;
  if (next < length && text[next] == '.')
    for (++next; next < length && isDecimalDigit(text[next]); ++next) ++mantissaDigits;
  if (mantissaDigits == 0) return 0.0;

  int end = next;
  bool negativeExponent = false;
  if (next < length && isExponentMarker(text[next])) {
    int exponent = next + 1;
    const bool exponentSign = exponent < length && isSign(text[exponent]);
    if (exponentSign) ++exponent;
    if (exponent < length && isDecimalDigit(text[exponent])) {
      negativeExponent = exponentSign && text[exponent - 1] == '-';
      while (exponent < length && isDecimalDigit(text[exponent])) ++exponent;
      end = exponent;
    }
  }

  double magnitude = 0.0;
  const auto result = std::from_chars(text + mantissaStart, text + end, magnitude, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Out of range needs an exponent far from zero (28 characters bound the
    // mantissa's own size), so its sign tells too large from too small.
    magnitude = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -magnitude : magnitude;
}

// One pass over the record. It reads until a rule stops it; once stopped,
// every later step does nothing and the fields not yet set keep their values.
class RecordParse {
 public:
  explicit RecordParse(const SettingsText& record) noexcept : bytes_(record.bytes) {}

  void readInteger(int32_t& field) noexcept {
    if (stopped_ || !skipWhitespace()) return;
    const int start = next_;
    bool negative = false;
    if (isSign(bytes_[next_])) negative = bytes_[next_++] == '-';
    int base = 10;
    if (next_ < kRecordBytes && bytes_[next_] == '0') {
      if (next_ + 1 < kRecordBytes && (bytes_[next_ + 1] == 'x' || bytes_[next_ + 1] == 'X')) {
        base = 16;
        next_ += 2;  // a prefix, not a digit
      } else {
        base = 8;  // the 0 is a digit
      }
    }
    uint64_t magnitude = 0;  // at most 15 hexadecimal digits: fits
    int digits = 0;
    for (; next_ < kRecordBytes && next_ - start < kIntegerCharacters; ++next_, ++digits) {
      const int digit = digitValue(bytes_[next_], base);
      if (digit < 0) break;
      magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    if (digits == 0) {
      field = 0;
      stopped_ = true;
      return;
    }
    field = clampedToInt32(magnitude, negative);
    if (next_ == kRecordBytes) stopped_ = true;
  }

  void readReal(double& field) noexcept {
    if (stopped_ || !skipWhitespace()) return;
    const int start = next_;
    bool point = false;
    bool marker = false;
    bool mantissaDigit = false;
    bool exponentDigit = false;
    for (; next_ < kRecordBytes && next_ - start < kRealCharacters; ++next_) {
      const char c = bytes_[next_];
      if (isDecimalDigit(c)) {
        if (marker) exponentDigit = true;
        else mantissaDigit = true;
      } else if (isSign(c)) {
        if (next_ != start && !(marker && !exponentDigit)) break;
      } else if (c == '.') {
        if (point || marker) break;
        point = true;
      } else if (isExponentMarker(c)) {
        if (marker) break;
        marker = true;
      } else {
        break;
      }
    }
    const bool endedByRecord = next_ == kRecordBytes;
    // A marker without an exponent digit hands its last character back.
    const bool handedBack = marker && !exponentDigit;
    if (handedBack) --next_;
    const int taken = next_ - start;
    if (taken == 0) {
      stopped_ = true;
      return;
    }
    field = nearestDouble(bytes_ + start, taken);
    if (!mantissaDigit || taken == kRealCharacters || (endedByRecord && !handedBack)) stopped_ = true;
  }

  // Consumes the next character, whatever it is.
  void skipOneCharacter() noexcept {
    if (stopped_) return;
    if (next_ == kRecordBytes) stopped_ = true;
    else ++next_;
  }

 private:
  // False, and stopped, when only whitespace is left.
  bool skipWhitespace() noexcept {
    while (next_ < kRecordBytes && isWhitespace(bytes_[next_])) ++next_;
    if (next_ == kRecordBytes) stopped_ = true;
    return !stopped_;
  }

  const char* bytes_;
  int next_ = 0;
  bool stopped_ = false;
};

}  // namespace

void readSettingsText(const SettingsText& record, LineSettings& settings) noexcept {
  RecordParse parse(record);
  parse.readInteger(settings.stepSize);
  parse.skipOneCharacter();
  parse.readInteger(settings.softenMode);
  parse.skipOneCharacter();
  parse.readInteger(settings.thickness);
  parse.skipOneCharacter();
  parse.readReal(settings.darkFactor);
  parse.skipOneCharacter();
  parse.readReal(settings.boostFactor);
}

}  // namespace stripewash
