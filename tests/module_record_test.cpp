// The exported record, the server list and the filter server's activation,
// read from the module file as the host reads them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <tests/support/module_under_test.h>

namespace {

// Each test asks for the record through this call, so no test in this file keeps its own copy of
// it.
const ModuleRecord& record() { return moduleUnderTest().record(); }

TEST(ModuleRecord, CarriesTheFixedWords) {
  EXPECT_EQ(record().sync, 0x04121994u);
  EXPECT_EQ(record().version, 2u);
  EXPECT_EQ(record().machine, 0x300u);
}

TEST(ModuleRecord, StartupReturnsFourAlsoAfterShutdown) {
  // startupResult() is compared before the loop, so the 4 seen there comes from before any startup
  // or shutdown made by this test.
  EXPECT_EQ(moduleUnderTest().startupResult(), 4);
  for (int round = 0; round < 3; ++round) {
    // Each round asks for startup twice: once right after a shutdown and once with no shutdown
    // between. Both must give 4. The loop ends on a startup, so the test does not leave the module
    // shut down for those that follow.
    record().shutdown();
    EXPECT_EQ(record().startup(), 4);
    EXPECT_EQ(record().startup(), 4);
  }
}

TEST(ModuleRecord, ListsTheFilterThenThePanelThenTheEnd) {
  const ServerEntry* servers = record().servers;
  ASSERT_NE(servers, nullptr);
  EXPECT_STREQ(servers[0].className, "ImageFilterHandler");
  EXPECT_STREQ(servers[0].serverName, "Qel_Stripewash");
  EXPECT_NE(servers[0].activate, nullptr);
  EXPECT_STREQ(servers[1].className, "ImageFilterInterface");
  EXPECT_STREQ(servers[1].serverName, "Qel_Stripewash");
  EXPECT_NE(servers[1].activate, nullptr);
  // An entry with all three members null ends the list. The record is read here without a count,
  // so this entry is what tells a reader where to stop.
  EXPECT_EQ(servers[2].className, nullptr);
  EXPECT_EQ(servers[2].serverName, nullptr);
  EXPECT_EQ(servers[2].activate, nullptr);
}

TEST(ModuleRecord, FindsServersByExactNamesOnly) {
  const LoadedModule& module = moduleUnderTest();
  // Addresses are compared, so the result must be the entry inside the record's own list and not
  // an equal copy.
  EXPECT_EQ(module.findServer("ImageFilterHandler", "Qel_Stripewash"), &record().servers[0]);
  EXPECT_EQ(module.findServer("ImageFilterInterface", "Qel_Stripewash"), &record().servers[1]);
  // The near misses run both ways: two names are one character too long and one is one too short,
  // so a prefix comparison in either direction would find an entry. The last pair has the right
  // server name under another class.
  EXPECT_EQ(module.findServer("ImageFilterHandlerX", "Qel_Stripewash"), nullptr);
  EXPECT_EQ(module.findServer("ImageFilterHandler", "Qel_Stripewash2"), nullptr);
  EXPECT_EQ(module.findServer("ImageFilterHandler", "Qel_Stripewas"), nullptr);
  EXPECT_EQ(module.findServer("PixelFilterHandler", "Qel_Stripewash"), nullptr);
}

// A host table longer than the eight slots, to see what activation writes.
struct HostTable {
  // The slots come first, so a pointer to the whole struct is also the address of the table. A
  // ninth pointer written by activation would land in the array behind them.
  FilterHandlerTable slots;
  void* beyond[4];
};

HostTable filledWith(unsigned char byte) {
  HostTable table;
  // Bytes are filled instead of fields, so the table can be compared with memcmp and an untouched
  // slot keeps a recognisable pattern.
  std::memset(&table, byte, sizeof table);
  return table;
}

int lookups = 0;
// Finds no service whatever the name, and counts the requests, so activation has to succeed
// without help from the host.
void* countingLookup(const char*, int32_t) {
  ++lookups;
  return nullptr;
}

ActivateServer filterActivation() { return record().servers[0].activate; }

TEST(FilterActivation, RefusesEveryOtherVersionAndLeavesTheTableAsItWas) {
  // Both neighbours of 2, zero, negative numbers and both ends of the 32-bit range are tried, so a
  // check for "at least 2" or "at most 2" would let one of them through.
  for (int32_t version : {0, 1, 3, 4, -1, -2, 100, 0x7fffffff, static_cast<int32_t>(0x80000000)}) {
    HostTable table = filledWith(0xA5);
    const HostTable before = table;
    EXPECT_EQ(filterActivation()(version, countingLookup, &table, nullptr), 1) << "version " << version;
    // The whole table is compared, so slots filled before the version is refused would show.
    EXPECT_EQ(std::memcmp(&table, &before, sizeof table), 0) << "version " << version;
  }
}

TEST(FilterActivation, FillsExactlyTheEightSlotsTheSameEveryTime) {
  lookups = 0;
  HostTable first = filledWith(0xA5);
  // 0x5A is the bitwise complement of 0xA5. A byte that activation left alone would therefore
  // differ between the two tables, and their equality below proves that all of the slots were
  // written.
  HostTable second = filledWith(0x5A);
  const HostTable untouched = filledWith(0xA5);
  EXPECT_EQ(filterActivation()(2, countingLookup, &first, nullptr), 0);
  EXPECT_EQ(filterActivation()(2, countingLookup, &second, nullptr), 0);
  EXPECT_EQ(lookups, 0);
  EXPECT_EQ(std::memcmp(&first.slots, &second.slots, sizeof first.slots), 0);
  EXPECT_EQ(std::memcmp(first.beyond, untouched.beyond, sizeof first.beyond), 0);
  // Reads the handler table as eight pointers in a row, which works only while the table holds
  // nothing but pointers.
  const void* const* slot = reinterpret_cast<const void* const*>(&first.slots);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NE(slot[i], nullptr) << "slot " << i + 1;
    EXPECT_NE(slot[i], reinterpret_cast<const void* const*>(&untouched.slots)[i]) << "slot " << i + 1;
  }
}

TEST(FilterOperations, FlagsAndDescriptionNeverChange) {
  const FilterApi& api = filterApi();
  const char* description = api.descriptionLine();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(api.flags(), 0);
    // The pointers are compared, not the text, so the same string must be handed out at each call.
    // The text itself is checked once, after the loop.
    EXPECT_EQ(api.descriptionLine(), description);
  }
  EXPECT_STREQ(description, "Qel Stripewash");
}

}  // namespace
