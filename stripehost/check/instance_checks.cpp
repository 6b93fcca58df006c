// Instances: create's defaults, copy, destroy.
#include <set>

#include "catalogue.h"
#include "check_frames.h"
#include "process_memory.h"
#include "settings_record.h"

namespace {

// Hands out a bare instance which the caller must pass to destroy. The bulk checks use it because
// they choose themselves when a whole batch is released.
FilterInstance createOrFail(const FilterApi& api) {
  const FilterInstance instance = api.create();
  if (instance == nullptr) failCheck("create", "a new instance", "null", "create returns null only without memory");
  return instance;
}

// The ten rows of the documented frame under the defaults (step 4,
// thickness 1, both blends, darkness 0.75, no boost).
void rendersTheDefaults(CheckContext& context) {
  const FilterApi& api = context.filter();
  context.run("a fresh instance over the ten rows", [&] {
    ScopedInstance instance(api);
    if (instance.get() == nullptr) failCheck("create", "a new instance", "null", "create returns a default instance");
    const PlanarImage output =
        filteredKeepingTheRules(api, instance.get(), greyColumn({100, 110, 120, 130, 140, 150, 160, 170, 180, 190}));
    // Rows 0, 4 and 8, one step apart, come out at 0.75 of their input: 100 gives 75, 140 gives
    // 105 and 180 gives 135. Rows 2, 6 and 9 keep 120, 160 and 190, and rows 1, 3, 5 and 7 hold
    // blended values. A wrong default for step, thickness or darkness therefore moves or changes
    // particular rows.
    const std::vector<int> expected{75, 115, 120, 115, 105, 152, 160, 152, 135, 190};
    // The input is grey, so each channel must give the same column. Comparing all three finds a
    // channel that is skipped or treated differently.
    for (int channel = 0; channel < 3; ++channel)
      if (columnValues(output, channel) != expected)
        failCheck(channel == 0 ? "red" : channel == 1 ? "green" : "blue", shownList(expected),
                  shownList(columnValues(output, channel)),
                  "create fills stepSize 4, softenMode 3 (both), thickness 1, darkFactor 0.75, boostFactor 0");
  });
}

// All five values differ from the defaults 4, 3, 1, 0.75 and 0, so a copy that misses any one
// field leaves a visible default behind.
const char* const kCopied = "6 1 2 0.5 0.25";
const char* const kCopyHint = "copy(from, to) overwrites every setting of its second argument with its first";

// Copies in both directions: first the special settings over a default instance, then a fresh
// instance over the result. The second copy shows that defaults, the zero boost among them, also
// replace what was there.
void copiesOntoAnother(CheckContext& context) {
  const FilterApi& api = context.filter();
  ScopedInstance from(api), to(api), fresh(api);
  configure(api, from.get(), kCopied);
  expectEqual("copy's result", int32_t{0}, api.copy(from.get(), to.get()), "copy returns 0");
  expectEqual("the destination after copy, saved", std::string(kCopied), savedText(api, to.get()), kCopyHint);
  // Saving the source as well catches a copy that moves the settings or swaps the two instances.
  expectEqual("the source after copy, saved", std::string(kCopied), savedText(api, from.get()),
              "copy leaves its source as it was");
  // Saved text shows only what save writes, so a frame is compared too, which covers what the
  // renderer really uses.
  const PlanarImage image = noiseFrame(7, 23, 3);
  if (!sameColour(filtered(api, from.get(), image), filtered(api, to.get(), image)))
    failCheck("a frame filtered by source and destination", "the same output", "different outputs", kCopyHint);
  expectEqual("copying a fresh instance back: result", int32_t{0}, api.copy(fresh.get(), to.get()), "copy returns 0");
  expectEqual("the destination after copying a fresh instance, saved", std::string(kDefaultSettingsText),
              savedText(api, to.get()), kCopyHint);
}

// Source and destination are the same instance here, so a copy that clears its destination before
// reading the source would lose the settings. The reference frame has to be drawn before the copy.
void copiesOntoItself(CheckContext& context) {
  const FilterApi& api = context.filter();
  ScopedInstance instance(api);
  configure(api, instance.get(), kCopied);
  const PlanarImage image = noiseFrame(5, 19, 4);
  const PlanarImage before = filtered(api, instance.get(), image);
  expectEqual("copy onto itself: result", int32_t{0}, api.copy(instance.get(), instance.get()), "copy returns 0");
  expectEqual("the instance after copy onto itself, saved", std::string(kCopied), savedText(api, instance.get()),
              "copying an instance onto itself changes nothing");
  if (!sameColour(before, filtered(api, instance.get(), image)))
    failCheck("a frame filtered before and after copy onto itself", "the same output", "different outputs",
              "copying an instance onto itself changes nothing");
}

void destroysNull(CheckContext& context) {
  const FilterApi& api = context.filter();
  for (int call = 1; call <= 3; ++call) context.run("destroy(null), call " + std::to_string(call), [&] { api.destroy(nullptr); });
}

// No instance is destroyed until all 2000 exist, so two equal addresses can only mean a shared
// record. The set is new in each round, because an allocator may hand out the same addresses again
// after they were freed.
void manyInstances(CheckContext& context) {
  const FilterApi& api = context.filter();
  for (int round = 1; round <= 3; ++round)
    context.run("2000 instances alive, round " + std::to_string(round), [&] {
      std::vector<FilterInstance> instances;
      std::set<FilterInstance> distinct;
      for (int i = 0; i < 2000; ++i) {
        instances.push_back(createOrFail(api));
        distinct.insert(instances.back());
      }
      expectEqual("distinct instances", size_t{2000}, distinct.size(), "every create returns a record of its own");
      for (FilterInstance instance : instances) api.destroy(instance);
    });
}

// Hundreds of thousands of instances made and destroyed, a thousand alive
// at a time: the process holds no more memory after the second half than
// after the first. The first half also fills any queue in which a checking
// allocator (valgrind's) holds freed blocks back.
void destroyFreesTheInstance(CheckContext& context) {
  const FilterApi& api = context.filter();
  constexpr int kAlive = 1000;
  constexpr int kInstances = 400000;  // in each half
  constexpr uint64_t kAllowedGrowth = 8u << 20;  // a leak of 21 bytes an instance
  std::vector<FilterInstance> alive(kAlive, nullptr);
  // Runs batches of 1000, so one call with 400000 goes through 400 batches. The vector is reused
  // and never grows, which keeps the test's own memory out of the measurement.
  auto cycle = [&](int instances) {
    for (int made = 0; made < instances; made += kAlive) {
      for (FilterInstance& instance : alive) instance = createOrFail(api);
      for (FilterInstance instance : alive) api.destroy(instance);
    }
  };
  // This first half brings the allocator to its working size. Measuring before it would count that
  // normal growth as a leak.
  cycle(kInstances);
  const uint64_t before = heldBytes();
  // Zero stands for no usable measurement, so the check ends with a warning and neither passes
  // judgement nor runs the second half.
  if (before == 0) {
    context.warn("not measured: this process's memory tells nothing here (under valgrind, its own leak check "
                 "covers this)");
    return;
  }
  cycle(kInstances);
  const uint64_t after = heldBytes();
  // The difference is taken in double because the process may hold less than before, and an
  // unsigned subtraction would then wrap to a huge growth.
  const double growth = static_cast<double>(after) - static_cast<double>(before);
  char figures[192];
  // Written before the verdict, since the failure report and the closing note both use these
  // figures.
  std::snprintf(figures, sizeof figures,
                "%d more instances made and destroyed after as many: %.1f MB held before, %.1f MB after",
                kInstances, static_cast<double>(before) / 1048576.0, static_cast<double>(after) / 1048576.0);
  if (growth > static_cast<double>(kAllowedGrowth)) {
    char came[96];
    // Spreads the growth over the second half alone: 16 MB more would be 16777216 / 400000, about
    // 42 bytes an instance.
    std::snprintf(came, sizeof came, "%.1f MB more, about %.0f bytes an instance", growth / 1048576.0,
                  growth / kInstances);
    failCheck(figures, "no more memory than before (at most 8 MB more)", came,
              "destroy releases everything create took");
  }
  context.note(figures);
}

}  // namespace

// The last entry spells out no gate and a null reason only to reach the field after them, which
// the others leave at its default.
std::vector<Check> instanceChecks() {
  return {
      {"instance-defaults", "instances", "a fresh instance filters the ten-row frame with the default settings",
       rendersTheDefaults},
      {"instance-copy", "instances", "copy overwrites the second instance with the first and leaves the first",
       copiesOntoAnother},
      {"instance-copy-onto-itself", "instances", "copy of an instance onto itself changes nothing", copiesOntoItself},
      {"instance-destroy-null", "instances", "destroy of null does nothing", destroysNull},
      {"instance-many", "instances", "thousands of instances live at once, each its own, and are destroyed",
       manyInstances},
      {"instance-destroy-frees", "instances",
       "400000 instances made and destroyed leave the process's memory where it was", destroyFreesTheInstance,
       Gate::None, nullptr, 3.0},
  };
}
