#include "settings_text_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A natural number in limbs of nine decimal digits, least significant first.
class Decimal {
 public:
  explicit Decimal(uint64_t value) {
    do {
      limbs_.push_back(static_cast<uint32_t>(value % kLimb));
      value /= kLimb;
    } while (value != 0);
  }

  // factor below 2^32, so a limb's product and carry stay within 64 bits.
  void multiply(uint32_t factor) {
    uint64_t carry = 0;
    for (uint32_t& limb : limbs_) {
      const uint64_t product = static_cast<uint64_t>(limb) * factor + carry;
      limb = static_cast<uint32_t>(product % kLimb);
      carry = product / kLimb;
    }
    for (; carry != 0; carry /= kLimb) limbs_.push_back(static_cast<uint32_t>(carry % kLimb));
  }

  std::string digits() const {
    std::string text = std::to_string(limbs_.back());
    for (size_t i = limbs_.size() - 1; i-- > 0;) {
      const std::string limb = std::to_string(limbs_[i]);
      text += std::string(9 - limb.size(), '0') + limb;
    }
    return text;
  }

 private:
  static constexpr uint64_t kLimb = 1000000000;
  std::vector<uint32_t> limbs_;
};

// The exact decimal digits of a positive finite value, and the power of ten
// of the first.
struct Expansion {
  std::string digits;
  int exponent;
};

Expansion exactExpansion(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  int biased = static_cast<int>(bits >> 52 & 0x7ff);
  if (biased != 0) mantissa |= uint64_t{1} << 52;
  else biased = 1;
  int powerOfTwo = biased - 1075;  // value = mantissa x 2^powerOfTwo

  Decimal number(mantissa);
  int pointFromRight = 0;  // value = number / 10^pointFromRight
  for (; powerOfTwo > 0; powerOfTwo -= std::min(powerOfTwo, 30)) number.multiply(1u << std::min(powerOfTwo, 30));
  // 2^-k = 5^k / 10^k.
  for (int fives = -powerOfTwo; fives > 0; fives -= std::min(fives, 13)) {
    uint32_t factor = 1;
    for (int i = 0; i < std::min(fives, 13); ++i) factor *= 5;
    number.multiply(factor);
    pointFromRight += std::min(fives, 13);
  }
  const std::string digits = number.digits();
  return {digits, static_cast<int>(digits.size()) - 1 - pointFromRight};
}

// Adds one to the last digit of a digit string; false when it carries out
// of the first (all nines, which become zeros).
bool raise(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return true;
    }
    digits[i] = '0';
  }
  return false;
}

void dropTrailingZerosAfterPoint(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
}

}  // namespace

std::string referenceRealText(double value) {
  if (value == 0.0) return "0";
  const std::string sign = value < 0 ? "-" : "";
  Expansion exact = exactExpansion(std::fabs(value));
  std::string digits = exact.digits + std::string(18, '0');
  int exponent = exact.exponent;

  std::string seventeen = digits.substr(0, 17);
  if (digits[17] >= '5' && !raise(seventeen)) {
    seventeen = "1" + std::string(16, '0');
    ++exponent;
  }
  std::string six = seventeen.substr(0, 6);
  if (seventeen[6] >= '5' && !raise(six)) {
    six = "100000";
    ++exponent;
  }

  std::string text;
  if (exponent < -4 || exponent >= 6) {
    text = six.substr(0, 1) + "." + six.substr(1);
    dropTrailingZerosAfterPoint(text);
    const int magnitude = std::abs(exponent);
    text += std::string("e") + (exponent < 0 ? "-" : "+") + char('0' + magnitude / 100) +
            char('0' + magnitude / 10 % 10) + char('0' + magnitude % 10);
  } else if (exponent >= 0) {
    text = six.substr(0, exponent + 1) + "." + six.substr(exponent + 1);
    dropTrailingZerosAfterPoint(text);
  } else {
    text = "0." + std::string(-exponent - 1, '0') + six;
    dropTrailingZerosAfterPoint(text);
  }
  return sign + text;
}
