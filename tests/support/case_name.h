// A parameterised case's test name: the name its table row gives it.
#pragma once

#include <gtest/gtest.h>

#include <string>

template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& test) {
  return std::string(test.param.name);
}
