// One host call made by process, as a frame host's trace records it.
#pragma once

#include <cstdint>
#include <string>

struct HostCall {
  enum Kind : uint8_t { Fetch, Store } kind;
  int32_t a;  // Fetch: channel; Store: column
  int32_t y;
  uint8_t rgb[3];  // Store only

  bool operator==(const HostCall& other) const;
  // "fetchLine(32, 4)", "storePixel(1, 3, {24, 0, 0})".
  std::string describe() const;
};
