#include "line_settings.h"

#include <new>

namespace stripewash {

LineSettings* createSettings() noexcept { return new (std::nothrow) LineSettings(); }

void destroySettings(LineSettings* settings) noexcept { delete settings; }

int32_t copySettings(const LineSettings* from, LineSettings* to) noexcept {
  // A self-copy must leave the record as it is, which plain assignment does.
  *to = *from;
  return 0;
}

}  // namespace stripewash
