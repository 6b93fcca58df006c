// Numbers on the command line as a person writes them: whole numbers in
// decimal (a leading zero is not octal), reals that are finite, and a
// value out of its range refused with the range in plain figures.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>

// A whole number from min to max; pass to Option::transform.
CLI::Validator wholeNumberIn(int64_t min, int64_t max);

// A finite real from min to max; pass to Option::transform.
CLI::Validator realNumberIn(double min, double max);

// A finite real of any size.
CLI::Validator finiteRealNumber();

// A size in bytes above 0, after CLI::AsSizeValue has turned "2GB" into
// bytes; pass to Option::check.
CLI::Validator sizeAboveZero();
