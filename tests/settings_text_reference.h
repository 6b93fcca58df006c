// The record's real text written straight from its rule, on exact decimal
// digits computed from the double's bits: the yardstick for random reals.
#pragma once

#include <string>

// Six significant digits in general notation, three-digit exponent, for a
// finite value.
std::string referenceRealText(double value);
