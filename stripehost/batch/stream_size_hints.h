// Raw video carries no header, so a wrong --size or --format shows only as
// garbage frames. These read what the bytes themselves suggest: whether the
// input's length is a whole number of frames of another common size, and
// at which row length a frame's rows line up.
#pragma once

#include <cstdint>
#include <string>

#include "frame_stream.h"

// Empty unless bytesRead, which is not a whole number of frames as given,
// is one of a common size or the other format; then names those.
std::string lengthHint(uint64_t bytesRead, const StreamFormat& given);

// Empty unless a frame's rows line up far better at another common width
// or pixel format than at the given one; then names it.
std::string rowLengthHint(const uint8_t* frame, const StreamFormat& given);
