// Instances: create, copy and destroy through the filter table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "module_under_test.h"
#include "settings_access.h"

namespace {

void expectSame(const Settings& actual, const Settings& expected) {
  EXPECT_EQ(actual.stepSize, expected.stepSize);
  EXPECT_EQ(actual.softenMode, expected.softenMode);
  EXPECT_EQ(actual.thickness, expected.thickness);
  EXPECT_EQ(std::memcmp(&actual.darkFactor, &expected.darkFactor, sizeof(double)), 0) << actual.darkFactor;
  EXPECT_EQ(std::memcmp(&actual.boostFactor, &expected.boostFactor, sizeof(double)), 0) << actual.boostFactor;
}

const Settings kOdd{-7, 9, 123456, -0.0, std::nan("")};

TEST(Instance, StartsWithTheDefaults) {
  ScopedInstance instance(filterApi());
  ASSERT_NE(instance.get(), nullptr);
  expectSame(settingsOf(instance.get()), Settings{4, 3, 1, 0.75, 0.0});
}

TEST(Instance, CopyOverwritesEveryFieldBitForBitAndLeavesTheSource) {
  ScopedInstance from(filterApi());
  ScopedInstance to(filterApi());
  configure(from.get(), kOdd);
  EXPECT_EQ(filterApi().copy(from.get(), to.get()), 0);
  expectSame(settingsOf(to.get()), kOdd);
  expectSame(settingsOf(from.get()), kOdd);
}

TEST(Instance, CopyOntoItselfChangesNothing) {
  ScopedInstance instance(filterApi());
  configure(instance.get(), kOdd);
  EXPECT_EQ(filterApi().copy(instance.get(), instance.get()), 0);
  expectSame(settingsOf(instance.get()), kOdd);
}

TEST(Instance, DestroyOfNullDoesNothing) { filterApi().destroy(nullptr); }

TEST(Instance, ManyLiveAtOnceAndStayApart) {
  std::vector<FilterInstance> instances;
  for (int i = 0; i < 1000; ++i) {
    instances.push_back(filterApi().create());
    ASSERT_NE(instances.back(), nullptr);
    configure(instances.back(), Settings{i, 0, 1, 0.5, 0.0});
  }
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(settingsOf(instances[i]).stepSize, i);
  for (FilterInstance instance : instances) filterApi().destroy(instance);
}

}  // namespace
