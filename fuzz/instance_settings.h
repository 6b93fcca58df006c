// Settings put into an instance and read out of it bit for bit. A fuzz input
// carries reals of any bit pattern (NaN payloads, the longest decimal forms)
// that no 64-byte record text can hold, so the targets write and read the
// instance record directly, in the field order the module keeps.
#pragma once

#include <hostkit/filter_api.h>
#include <tests/support/settings_access.h>

void putSettings(FilterInstance instance, const Settings& settings);

Settings heldSettings(FilterInstance instance);

// Equal field by field, the reals bit for bit.
bool sameBits(const Settings& a, const Settings& b);
