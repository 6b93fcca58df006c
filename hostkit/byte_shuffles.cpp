/*
 * Asks the processor at run time on GCC-compatible x86 builds, and answers no on all others.
 */
#include "byte_shuffles.h"

bool canShuffleBytes() noexcept {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  static const bool can = __builtin_cpu_supports("ssse3");
  return can;
#else
  return false;
#endif
}
