// Whether this processor shuffles bytes (SSSE3's pshufb), which the
// sixteen-pixels-at-a-time paths need; asked once, at their first use.
#pragma once

bool canShuffleBytes() noexcept;
