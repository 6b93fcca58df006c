// The settings record: one read, one write, round trips, and records no
// scene should hold, none of which may break the module.
#include <cstring>

#include "catalogue.h"
#include "check_frames.h"
#include "settings_record.h"

namespace {

// Counts the calls on the host's side of the record, so a module that reads or writes in pieces
// fails even if the bytes come out right.
void oneReadOneWrite(CheckContext& context) {
  const FilterApi& api = context.filter();
  ScopedInstance instance(api);
  SceneRecord saved;
  const SaveContext saveContext = saved.saveContext();
  expectEqual("save's result", int32_t{0}, api.save(instance.get(), saveContext), "save returns 0");
  expectEqual("write calls made by one save", 1, saved.writeCalls(), "save gives the whole record in one write");
  expectEqual("length passed to write", int32_t{SETTINGS_RECORD_BYTES}, saved.lastLength(),
              "the record is always 64 bytes");
  // A separate record, so the read count and length are not mixed with those of the save above.
  SceneRecord loaded{std::string(kDefaultSettingsText)};
  const LoadContext loadContext = loaded.loadContext();
  expectEqual("load's result", int32_t{0}, api.load(instance.get(), loadContext), "load returns 0");
  expectEqual("read calls made by one load", 1, loaded.readCalls(), "load takes the whole record in one read");
  expectEqual("length passed to read", int32_t{SETTINGS_RECORD_BYTES}, loaded.lastLength(),
              "the record is always 64 bytes");
}

// The texts need not be spelled as save spells them, since only the first and second saves are
// compared. They reach both ends of the 32-bit range and very large and very small factors. The
// one with three times -2147483648 is 64 characters long, which leaves no room for a zero byte in
// the record.
const char* const kRoundTrips[] = {
    kDefaultSettingsText,
    "6 1 2 0.5 0.25",
    "12 0 3 0.876543219 0.00001",
    "2 0 1 1e-300 -0.1",
    "-2147483648 -2147483648 -2147483648 -1.234567e300 -1.234567e-300",
    "2147483647 7 -1 123456.75 999999.5",
    "9 2 8 0.3333333333 66.666666666",
};

void saveLoadSaveSameBytes(CheckContext& context) {
  const FilterApi& api = context.filter();
  for (const char* text : kRoundTrips)
    context.run(std::string("settings loaded from ") + quoted(text), [&] {
      // The second instance is fresh, so a field that load fails to set keeps its default and
      // shows as a difference.
      ScopedInstance first(api), second(api);
      loadSettingsRecord(api, first.get(), SceneRecord(std::string(text)));
      const SceneRecord::Bytes once = saveSettingsRecord(api, first.get());
      loadSettingsRecord(api, second.get(), SceneRecord(once));
      const SceneRecord::Bytes twice = saveSettingsRecord(api, second.get());
      // Compares all 64 bytes, so the fill after the text must match too.
      if (once != twice)
        failCheck("saved, loaded into a fresh instance, saved", describeRecord(once), describeRecord(twice),
                  "load must read back exactly what save writes");
      if (once.back() != '\0')
        failCheck("the record saved", "a zero last byte", describeRecord(once),
                  "the text takes at most 63 bytes, zero bytes fill the rest");
    });
}

// Fills the stack below the caller with one byte, so that a load that
// parses bytes read never delivered sees different garbage each time.
__attribute__((noinline)) void dirtyTheStack(unsigned char byte) {
  // volatile keeps the compiler from dropping writes nobody reads, and noinline on the function
  // gives the area a frame of its own that is released before the load runs.
  volatile unsigned char area[16384];
  for (size_t i = 0; i < sizeof area; ++i) area[i] = byte;
}

// Loads the same cut-off record twice over different stack contents; any difference means that
// load parsed bytes it was never given.
void shortReads(CheckContext& context) {
  const FilterApi& api = context.filter();
  const std::string text = "6 1 2 0.5 0.25";
  // The text has 14 characters, so 1, 5 and 9 end right after a field, 13 cuts 0.25 to 0.2, 0
  // gives nothing, and 63 gives the whole text but not the record's last byte.
  for (const int32_t delivered : {0, 1, 5, 9, 13, 63})
    context.run("a read that delivers " + std::to_string(delivered) + " bytes", [&] {
      std::string saved[2];
      for (int round = 0; round < 2; ++round) {
        ScopedInstance instance(api);
        SceneRecord record(text);
        record.deliverOnly(delivered);
        const LoadContext loadContext = record.loadContext();
        // Kept directly before the load, since other calls in between could overwrite the area.
        // 0x37 is the digit 7, which would turn a cut-off 0.2 into 0.277 and so on; 0xC8 is no
        // digit.
        dirtyTheStack(round == 0 ? 0x37 : 0xC8);
        expectEqual("load's result", int32_t{0}, api.load(instance.get(), loadContext),
                    "load returns 0 whatever read delivers");
        saved[round] = savedText(api, instance.get());
      }
      if (saved[0] != saved[1])
        failCheck("two loads of the same bytes", "the same settings", quoted(saved[0]) + " and then " + quoted(saved[1]),
                  "clear the buffer before read: a short read must not leave stale bytes to parse");
    });
}

// Records no module may choke on: load and save return 0, the saved record
// keeps its zero last byte, and a frame goes through with what was loaded.
void garbageRecords(CheckContext& context) {
  const FilterApi& api = context.filter();
  std::vector<SceneRecord::Bytes> records;
  // Records of one repeated byte: empty, blank, not a number, or, with 64 nines, a number far too
  // large for an integer.
  for (const char byte : {'\0', ' ', '\xff', '9', '-', 'e', '0'}) {
    SceneRecord::Bytes bytes;
    bytes.fill(byte);
    records.push_back(bytes);
  }
  // The zero byte at the end is meant as a choice of its own, so that records also break off in
  // the middle.
  const char alphabet[] = "0123456789+-.eExX \t\n,\0";
  // A fixed start value gives the same 400 records on every run, so a failure can be repeated.
  uint32_t state = 20261218;
  // The unsigned product wraps at 32 bits by design. Callers take the top byte, because the low
  // bits of such a generator repeat after short periods.
  auto next = [&] { return state = state * 1664525u + 1013904223u; };
  for (int i = 0; i < 400; ++i) {
    SceneRecord::Bytes bytes;
    // Even rounds take any byte value, odd ones only characters from the alphabet, which come
    // closer to numbers. The array has 23 elements, so the remainder by 22 leaves out just the
    // terminator the compiler adds.
    for (char& byte : bytes)
      byte = i % 2 == 0 ? static_cast<char>(next() >> 24) : alphabet[(next() >> 24) % (sizeof alphabet - 1)];
    records.push_back(bytes);
  }
  const PlanarImage image = noiseFrame(3, 9, 5);
  for (const SceneRecord::Bytes& bytes : records)
    context.run("the record " + describeRecord(bytes), [&] {
      ScopedInstance instance(api);
      SceneRecord record(bytes);
      const LoadContext loadContext = record.loadContext();
      expectEqual("load's result", int32_t{0}, api.load(instance.get(), loadContext),
                  "load returns 0 whatever the record holds");
      SceneRecord saved;
      const SaveContext saveContext = saved.saveContext();
      expectEqual("save's result after loading it", int32_t{0}, api.save(instance.get(), saveContext),
                  "save returns 0");
      // Checks the byte in the host's record after the write, so a text that fills all 64 bytes is
      // caught.
      if (saved.bytes().back() != '\0')
        failCheck("the record saved after loading it", "a zero last byte", describeRecord(saved.bytes()),
                  "write every value, infinities and NaN included, in at most 63 bytes");
      // The returned image is dropped: with arbitrary settings there is no expected picture, the
      // frame just has to go through.
      filteredKeepingTheRules(api, instance.get(), image, "a 3x9 frame after loading it");
    });
}

}  // namespace

// These checks cover how the record is carried; which values a short read gives is left to
// promises-short-read.
std::vector<Check> settingsTextChecks() {
  return {
      {"text-one-read-one-write", "settings-text",
       "save makes one write and load one read, each of 64 bytes, and both return 0", oneReadOneWrite},
      {"text-round-trip", "settings-text", "save, load into a fresh instance, save again gives the same 64 bytes",
       saveLoadSaveSameBytes},
      {"text-short-read", "settings-text",
       "a read that delivers fewer than 64 bytes returns 0 and leaves nothing to chance", shortReads},
      {"text-garbage-records", "settings-text",
       "64 zero bytes, 64 spaces and random records never crash, return 0 and leave a filterable instance",
       garbageRecords},
  };
}
