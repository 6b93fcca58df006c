// Instances: create, copy and destroy through the filter table.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <cstddef>
// The AddressSanitizer runtime's count of heap bytes in use.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
#include <malloc.h>
#else
#include <malloc.h>
#endif

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <tests/support/case_name.h>
#include <tests/support/module_under_test.h>
#include <hostkit/scene_record.h>
#include <tests/support/settings_access.h>
#include <tests/support/settings_expect.h>

namespace {

// Heap bytes in use, as the allocator the module shares with this process
// counts them (Windows: the C runtime's heap, walked).
uint64_t heapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
  uint64_t used = 0;
  _HEAPINFO entry{};
  while (_heapwalk(&entry) == _HEAPOK)
    if (entry._useflag == _USEDENTRY) used += entry._size;
  return used;
#else
  return mallinfo2().uordblks;
#endif
}

std::string savedText(FilterInstance instance) {
  return SceneRecord(saveSettingsRecord(filterApi(), instance)).text();
}

constexpr double kTiniest = std::numeric_limits<double>::denorm_min();

// Copy sources, each saving a text that differs from the destination's
// (the defaults) in every field. Below 1e-318 every double has a six-digit
// text of its own, so for the subnormal factors equal texts mean equal bits.
struct CopyCase {
  const char* name;
  Settings source;
  const char* sourceText;
};

class InstanceCopy : public testing::TestWithParam<CopyCase> {};

INSTANTIATE_TEST_SUITE_P(
    Sources, InstanceCopy,
    testing::Values(CopyCase{"normal", {-7, 9, 123456, -1.5e300, 6.02214e23}, "-7 9 123456 -1.5e+300 6.02214e+023"},
                    CopyCase{"subnormal", {2147483647, -1, 0, -3 * kTiniest, 12345 * kTiniest},
                             "2147483647 -1 0 -1.4822e-323 6.09924e-320"}),
    caseName<CopyCase>);

TEST(Instance, StartsWithTheDefaults) {
  ScopedInstance instance(filterApi());
  ASSERT_NE(instance.get(), nullptr);
  expectSameSettings(settingsOf(instance.get()), Settings{4, 3, 1, 0.75, 0.0});
}

TEST_P(InstanceCopy, OverwritesEveryFieldAndLeavesTheSource) {
  ScopedInstance from(filterApi());
  ScopedInstance to(filterApi());
  configure(from.get(), GetParam().source);
  ASSERT_EQ(savedText(from.get()), GetParam().sourceText);
  ASSERT_EQ(savedText(to.get()), "4 3 1 0.75 0");
  EXPECT_EQ(filterApi().copy(from.get(), to.get()), 0);
  EXPECT_EQ(savedText(to.get()), GetParam().sourceText);
  EXPECT_EQ(savedText(from.get()), GetParam().sourceText);
}

TEST_P(InstanceCopy, OntoItselfChangesNothing) {
  ScopedInstance instance(filterApi());
  configure(instance.get(), GetParam().source);
  EXPECT_EQ(filterApi().copy(instance.get(), instance.get()), 0);
  EXPECT_EQ(savedText(instance.get()), GetParam().sourceText);
}

TEST(Instance, DestroyOfNullDoesNothing) {
  ScopedInstance kept(filterApi());
  const Settings settings{6, 1, 2, 0.5, 0.25};
  configure(kept.get(), settings);
  filterApi().destroy(nullptr);
  expectSameSettings(instanceRecordOf(kept.get()), settings);
  ScopedInstance fresh(filterApi());
  expectSameSettings(instanceRecordOf(fresh.get()), kDefaultSettings);
}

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

TEST(Instance, DestroyReleasesWhatCreateTook) {
  constexpr int kAlive = 1000;
  std::vector<FilterInstance> alive(kAlive);
  auto cycle = [&](int instances) {
    for (int made = 0; made < instances; made += kAlive) {
      for (FilterInstance& instance : alive) instance = filterApi().create();
      for (FilterInstance instance : alive) filterApi().destroy(instance);
    }
  };
  cycle(200000);  // fills whatever the allocator keeps for reuse
  const uint64_t before = heapBytesInUse();
  cycle(200000);
  const uint64_t after = heapBytesInUse();
  // A leak of the instance record alone would be 200000 x its 32 bytes.
  EXPECT_LT(static_cast<double>(after) - static_cast<double>(before), 1e6) << before << " bytes before, " << after << " after";
}
