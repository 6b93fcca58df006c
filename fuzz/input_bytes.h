// Raw values read from and written to a fuzz input, little-endian as this
// machine keeps them, so that every bit pattern of an integer or a double
// can arrive. Reading past the end gives zero bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class InputReader {
 public:
  InputReader(const uint8_t* data, size_t size) : at_(data), end_(data + size) {}

  template <class Value>
  Value take() {
    uint8_t raw[sizeof(Value)] = {};
    const size_t count = std::min(sizeof(Value), static_cast<size_t>(end_ - at_));
    std::memcpy(raw, at_, count);
    at_ += count;
    Value value;
    std::memcpy(&value, raw, sizeof value);
    return value;
  }

  // What is left, as bytes.
  std::vector<uint8_t> rest() const { return std::vector<uint8_t>(at_, end_); }
  size_t remaining() const { return static_cast<size_t>(end_ - at_); }

 private:
  const uint8_t* at_;
  const uint8_t* end_;
};

class InputWriter {
 public:
  template <class Value>
  InputWriter& put(Value value) {
    const auto* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes_.insert(bytes_.end(), raw, raw + sizeof value);
    return *this;
  }
  InputWriter& append(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};
