// The baseline: the filter written straight from its formulas, a double
// multiply, a truncation and a clamp for every value stored.
#pragma once

#include <abi/filter_table.h>

// A process operation; instance is a const Settings*. Factors whose
// products leave the 32-bit range are outside what it computes.
void literalProcess(FilterInstance instance, const PixelAccess* access);
