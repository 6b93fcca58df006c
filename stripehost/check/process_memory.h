// How much memory this process holds, for checks that look for leaks.
#pragma once

#include <cstdint>

// STRIPEHOST_ASAN: this host is built with AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
#define STRIPEHOST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STRIPEHOST_ASAN 1
#endif
#endif

// The heap bytes in use where the allocator counts them (a host built with
// AddressSanitizer, whose quarantine keeps freed blocks resident), else the
// resident bytes; 0 when they tell nothing (no such figure, or a run under
// valgrind).
uint64_t heldBytes();
