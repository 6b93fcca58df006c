/*
 * Compares and words recorded host calls, counting the colour bytes as part of a call only when it
 * is a store.
 */
#include "host_call.h"

#include <cstring>

bool HostCall::operator==(const HostCall& other) const {
  if (kind != other.kind || a != other.a || y != other.y) return false;
  // Differing leftover bytes must not make two equal fetches unequal.
  return kind == Fetch || std::memcmp(rgb, other.rgb, 3) == 0;
}

std::string HostCall::describe() const {
  if (kind == Fetch) return "fetchLine(" + std::to_string(a) + ", " + std::to_string(y) + ")";
  return "storePixel(" + std::to_string(a) + ", " + std::to_string(y) + ", {" + std::to_string(rgb[0]) + ", " +
         std::to_string(rgb[1]) + ", " + std::to_string(rgb[2]) + "})";
}
