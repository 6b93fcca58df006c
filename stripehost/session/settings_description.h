// What a saved settings record draws, told from its text as the module
// saves it (step size, soften mode, thickness, darkness factor, boost
// factor), so that a person hears it in words.
#pragma once

#include <cstdint>
#include <string>

#include <hostkit/scene_record.h>

// Why the saved settings draw no bands ("the line steps are 0 (a band needs
// steps of 1 or more)"), or empty when they draw some or the record cannot
// be read as settings.
std::string whyNoBands(const SceneRecord::Bytes& saved);

// The step size and thickness they draw with; false when the record cannot
// be read as settings.
bool bandSizes(const SceneRecord::Bytes& saved, int64_t& steps, int64_t& thickness);

// What they draw: "a band of 1 row every 4 rows, darkened to 75 %, softened
// above and below", "no bands: ..."; empty when the record cannot be read.
std::string whatItDraws(const SceneRecord::Bytes& saved);
