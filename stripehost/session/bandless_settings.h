// Settings under which the renderer draws no band at all, told from the
// record the module saves for them (its text: step size, soften mode,
// thickness, darkness factor, boost factor), so that a user who asked
// for lines and got none hears why.
#pragma once

#include <string>

#include <hostkit/scene_record.h>

// Why the saved settings draw no bands ("the line steps are 0, below 1"),
// or empty when they draw some or the record cannot be read as settings.
std::string whyNoBands(const SceneRecord::Bytes& saved);
