// Before anything is timed: the floor must make exactly the module's host
// calls, and the literal renderer must store exactly the module's values,
// or the ratios compare different work.
#pragma once

#include <string>

#include "bench_settings.h"
#include <hostkit/filter_api.h>
#include <hostkit/planar_image.h>

// Compares the full host-call traces on a small frame and the outputs on
// frame. Returns false with what differs first.
bool referencesMatchModule(const FilterApi& module, FilterInstance instance, const Settings& settings,
                           const PlanarImage& frame, std::string& difference);
