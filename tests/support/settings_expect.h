// Compares two settings, the factors bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "settings_access.h"

// Comparing bytes tells 0.0 from -0.0 and accepts a NaN with identical bits, where == would do the
// opposite. The checks don't stop the test, so each differing field is reported.
inline void expectSameSettings(const Settings& actual, const Settings& expected) {
  EXPECT_EQ(actual.stepSize, expected.stepSize);
  EXPECT_EQ(actual.softenMode, expected.softenMode);
  EXPECT_EQ(actual.thickness, expected.thickness);
  EXPECT_EQ(std::memcmp(&actual.darkFactor, &expected.darkFactor, sizeof(double)), 0)
      << actual.darkFactor << " instead of " << expected.darkFactor;
  EXPECT_EQ(std::memcmp(&actual.boostFactor, &expected.boostFactor, sizeof(double)), 0)
      << actual.boostFactor << " instead of " << expected.boostFactor;
}
