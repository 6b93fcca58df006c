/*
 * Ends the program, after naming the limit and the frame, when process exceeds its call limit.
 */
#include "frame_checks.h"

#include <cstdio>
#include <cstdlib>

void FullChecks::stopAtTheLimit() const noexcept {
  std::fprintf(stderr, "process made more than %llu host calls on a frame of %d x %d: stopped\n",
               static_cast<unsigned long long>(callLimit_), width_, height_);
  std::abort();
}
