/* Compile-time layout pins for the records that cross the module boundary.
 * Each header states the i386 offsets the host expects and the x86-64
 * offsets our own 64-bit builds agree on; a build for any other target
 * carries no pin. Usable from C and C++. */
#ifndef STRIPEWASH_ABI_CHECK_H
#define STRIPEWASH_ABI_CHECK_H

#include <stddef.h>

#ifdef __cplusplus
#define ABI_ASSERT(cond, what) static_assert(cond, what)
#else
#define ABI_ASSERT(cond, what) _Static_assert(cond, what)
#endif

#if defined(__i386__) || defined(_M_IX86)
#define ABI_I386 1
#elif defined(__x86_64__) || defined(_M_X64)
#define ABI_X86_64 1
#endif

/* Pins one field: ABI_FIELD(Record, field, i386 offset, x86-64 offset). */
#if defined(ABI_I386)
#define ABI_FIELD(type, field, i386, x64) \
  ABI_ASSERT(offsetof(type, field) == (i386), #type "." #field " is not at its i386 offset")
#define ABI_SIZE(type, i386, x64) ABI_ASSERT(sizeof(type) == (i386), #type " has not its i386 size")
#elif defined(ABI_X86_64)
#define ABI_FIELD(type, field, i386, x64) \
  ABI_ASSERT(offsetof(type, field) == (x64), #type "." #field " is not at its x86-64 offset")
#define ABI_SIZE(type, i386, x64) ABI_ASSERT(sizeof(type) == (x64), #type " has not its x86-64 size")
#else
#define ABI_FIELD(type, field, i386, x64)
#define ABI_SIZE(type, i386, x64)
#endif

#endif
