/*
 * Counts the CPUs in the calling thread's affinity mask, falling back to the hardware count, or 1
 * when unknown.
 */
#include "usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

unsigned usableCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    if (const int count = CPU_COUNT(&allowed); count > 0) return static_cast<unsigned>(count);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}
