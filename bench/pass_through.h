// The floor: the module's exact sequence of host calls with no arithmetic.
// Every stored pixel is a fetched input pixel unchanged, so no filter can
// be faster than this through fetchLine and storePixel.
#pragma once

#include <abi/filter_table.h>

// A process operation; instance is a const Settings*.
void passThroughProcess(FilterInstance instance, const PixelAccess* access);
