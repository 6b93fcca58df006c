#include "process_memory.h"

#if defined(STRIPEHOST_ASAN)
#include <cstddef>
// The AddressSanitizer runtime's count of heap bytes in use.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
#include <malloc.h>
#else
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#endif

uint64_t heldBytes() {
#if defined(STRIPEHOST_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
  // The C runtime's heap, which a DLL that imports msvcrt shares with us.
  uint64_t used = 0;
  _HEAPINFO entry{};
  while (_heapwalk(&entry) == _HEAPOK)
    if (entry._useflag == _USEDENTRY) used += entry._size;
  return used;
#else
  // Under valgrind freed blocks wait in its queue and its bookkeeping grows
  // with every allocation: what is resident tells nothing. Its own leak
  // check covers such a run.
  const char* preloaded = std::getenv("LD_PRELOAD");
  if (preloaded != nullptr && std::strstr(preloaded, "vgpreload") != nullptr) return 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long long total = 0, resident = 0;
  const int fields = std::fscanf(statm, "%llu %llu", &total, &resident);
  std::fclose(statm);
  if (fields != 2) return 0;
  return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
#endif
}
