// How much memory this process holds, for checks that look for leaks.
#pragma once

#include <cstdint>

// The heap bytes in use where the allocator counts them (a host built with
// AddressSanitizer, whose quarantine keeps freed blocks resident), else the
// resident bytes; 0 when the system does not say.
uint64_t heldBytes();
