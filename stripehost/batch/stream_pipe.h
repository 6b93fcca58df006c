// The pipes stream reads and writes frames through. A pipe holds 64 KiB by
// default; a larger one means fewer, longer reads and writes, and fewer
// switches between the programs on either side.
#pragma once

#include <cstddef>

constexpr size_t kStreamPipeBytes = size_t{1} << 20;

// Gives fd kStreamPipeBytes when it is a pipe and the system allows it; any
// other descriptor, or a refusal, keeps what it had.
void enlargePipe(int fd) noexcept;
