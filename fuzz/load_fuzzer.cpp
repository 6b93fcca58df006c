// load over arbitrary 64-byte records. The record comes from a heap block of
// exactly 64 bytes, so a read asked for more than the record is caught at
// the block's end, and the module's own buffer is instrumented like the rest
// of its code. What load made of the record, saved, loaded into a fresh
// instance and saved again, gives the same bytes: the saved text is a fixed
// point. A subnormal real holds fewer than six significant digits, so its
// text may move once more before it settles. A 65th input byte makes read deliver only that many bytes (modulo
// 65); the result must be that of the record cut there and filled with zero
// bytes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_failure.h"
#include <tests/support/settings_mirror.h>
#include "linked_module.h"
#include <hostkit/scene_record.h>

namespace {

constexpr size_t kRecord = SETTINGS_RECORD_BYTES;

// A record served from its own heap block of exactly the record's size.
class GuardedRecord {
 public:
  GuardedRecord(const uint8_t* bytes, size_t count, size_t delivered)
      : block_(new char[kRecord]()), delivered_(delivered) {
    std::memcpy(block_.get(), bytes, std::min(count, kRecord));
  }

  LoadContext context() {
    LoadContext context{};
    context.privateData = this;
    context.read = &GuardedRecord::read;
    return context;
  }

  int reads() const { return reads_; }

 private:
  static int32_t read(void* privateData, char* buffer, int32_t length) {
    auto& record = *static_cast<GuardedRecord*>(privateData);
    ++record.reads_;
    FUZZ_CHECK(length == static_cast<int32_t>(kRecord), "load asked read for %d bytes", length);
    std::memcpy(buffer, record.block_.get(), std::min(record.delivered_, static_cast<size_t>(length)));
    return static_cast<int32_t>(record.delivered_);
  }

  std::unique_ptr<char[]> block_;
  size_t delivered_;
  int reads_ = 0;
};

// Loads the record into a fresh instance; returns what the instance holds.
Settings loadFresh(const FilterApi& api, GuardedRecord& record, FilterInstance into) {
  const LoadContext context = record.context();
  FUZZ_CHECK(api.load(into, context) == 0, "load did not return 0");
  FUZZ_CHECK(record.reads() == 1, "load called read %d times", record.reads());
  return instanceRecordOf(into);
}

SceneRecord::Bytes saveChecked(const FilterApi& api, FilterInstance instance) {
  SceneRecord record;
  const SaveContext context = record.saveContext();
  FUZZ_CHECK(api.save(instance, context) == 0, "save did not return 0");
  FUZZ_CHECK(record.writeCalls() == 1, "save called write %d times", record.writeCalls());
  FUZZ_CHECK(record.lastLength() == static_cast<int32_t>(kRecord), "save wrote %d bytes", record.lastLength());
  const SceneRecord::Bytes& bytes = record.bytes();
  const auto textEnd = std::find(bytes.begin(), bytes.end(), '\0');
  FUZZ_CHECK(textEnd != bytes.end(), "the saved record has no zero byte: %.64s", bytes.data());
  FUZZ_CHECK(std::all_of(textEnd, bytes.end(), [](char c) { return c == '\0'; }),
             "the saved text \"%s\" is followed by other bytes than zeros", bytes.data());
  return bytes;
}

std::string printable(const SceneRecord::Bytes& bytes) { return std::string(bytes.data(), strnlen(bytes.data(), kRecord)); }

// The bytes saved after loading bytes into a fresh instance; what it loaded
// in settings.
SceneRecord::Bytes roundTrip(const FilterApi& api, const SceneRecord::Bytes& bytes, Settings& settings) {
  ScopedInstance instance(api);
  GuardedRecord record(reinterpret_cast<const uint8_t*>(bytes.data()), kRecord, kRecord);
  settings = loadFresh(api, record, instance.get());
  return saveChecked(api, instance.get());
}

bool subnormal(double value) { return std::fpclassify(value) == FP_SUBNORMAL; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const FilterApi& api = linkedFilterApi();
  const size_t delivered = size > kRecord ? data[kRecord] % (kRecord + 1) : kRecord;

  ScopedInstance loaded(api);
  GuardedRecord record(data, size, delivered);
  const Settings settings = loadFresh(api, record, loaded.get());

  if (delivered < kRecord) {
    ScopedInstance whole(api);
    GuardedRecord filled(data, delivered, kRecord);
    const Settings expected = loadFresh(api, filled, whole.get());
    FUZZ_CHECK(sameBits(settings, expected),
               "read delivering %zu bytes gave other settings than the record cut there and filled with zeros",
               delivered);
  }

  const SceneRecord::Bytes first = saveChecked(api, loaded.get());
  Settings reloaded;
  const SceneRecord::Bytes second = roundTrip(api, first, reloaded);
  if (first == second) return 0;
  FUZZ_CHECK(subnormal(reloaded.darkFactor) || subnormal(reloaded.boostFactor),
             "saved \"%s\", which loaded and saved again gives \"%s\"", printable(first).c_str(),
             printable(second).c_str());
  Settings settled;
  const SceneRecord::Bytes third = roundTrip(api, second, settled);
  FUZZ_CHECK(second == third, "saved \"%s\", then \"%s\", then \"%s\": a subnormal real that does not settle",
             printable(first).c_str(), printable(second).c_str(), printable(third).c_str());
  return 0;
}
