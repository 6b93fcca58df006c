// The filter server's activation: the version test, the eight slots, and the
// two small operations behind the last two.
#include <climits>
#include <cstdio>
#include <cstring>

#include <facts/module_facts.h>

#include "catalogue.h"

namespace {

// A host table longer than the eight slots, so writes past them show.
struct HostTable {
  unsigned char bytes[sizeof(FilterHandlerTable) * 2];
};

HostTable filledWith(unsigned char byte) {
  HostTable table;
  std::memset(table.bytes, byte, sizeof table.bytes);
  return table;
}

// A global because the lookup callback gets no context to count into; the runs that check it set
// it to zero before activating.
int lookupsMade = 0;

// Offers no service: the count alone shows whether the activation asked for one.
void* countingLookup(const char*, int32_t) noexcept {
  ++lookupsMade;
  return nullptr;
}

// Looks the server up by class and name and fails the check when it or its activation is missing.
// Callers use the result without a null test.
ActivateServer filterActivation(CheckContext& context) {
  const ServerEntry* server = context.module().findServer(CLASS_IMAGE_FILTER, kServerName);
  if (server == nullptr || server->activate == nullptr)
    failCheck("finding the " CLASS_IMAGE_FILTER " server", "a server with an activation", "none",
              "see servers-two-in-order");
  return server->activate;
}

// Compares the bytes from from up to but not including to, and names the first that differs; an
// empty string means the tables agree there.
std::string firstDifference(const HostTable& before, const HostTable& after, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (before.bytes[i] != after.bytes[i]) return "byte " + std::to_string(i) + " changed";
  return {};
}

void refusesOtherVersions(CheckContext& context) {
  const ActivateServer activate = filterActivation(context);
  // Besides the neighbours of 2 and the extremes of the type, 0x10002 has 2 in its low 16 bits, so
  // a version test that looks only at those would accept it, and -2 would pass one that drops the
  // sign.
  const int32_t versions[] = {0, 1, 3, 4, -1, -2, 0x200, 0x10002, INT_MIN, INT_MAX};
  for (const int32_t version : versions)
    context.run("activation with version " + std::to_string(version), [&] {
      HostTable table = filledWith(0xA5);
      // The copy is compared over the whole double-length table, so a write past the slots shows
      // too.
      const HostTable before = table;
      lookupsMade = 0;
      const int32_t result = activate(version, countingLookup, table.bytes, nullptr);
      expectEqual("result", int32_t{ActivateBadVersion}, result,
                  "refuse every host interface version but 2 with ActivateBadVersion (1)");
      const std::string changed = firstDifference(before, table, 0, sizeof table.bytes);
      if (!changed.empty()) failCheck("the table", "untouched", changed, "test the version before writing anything");
      expectEqual("lookups made", 0, lookupsMade, "the filter activation needs no service");
    });
}

void fillsEightSlots(CheckContext& context) {
  const ActivateServer activate = filterActivation(context);
  // Each fill covers the other's blind spot: over 0x00 an untouched slot and one written as null
  // look alike, and over 0xA5 a write of that same byte would go unseen.
  for (const unsigned char fill : {static_cast<unsigned char>(0x00), static_cast<unsigned char>(0xA5)}) {
    char name[64];
    std::snprintf(name, sizeof name, "activation with version 2 into a table of 0x%02x bytes", fill);
    context.run(name, [&] {
      HostTable table = filledWith(fill);
      const HostTable before = table;
      lookupsMade = 0;
      expectEqual("result", int32_t{ActivateOk}, activate(HOST_INTERFACE_VERSION, countingLookup, table.bytes, nullptr),
                  "return ActivateOk (0)");
      // Copied out of the byte array so the slots can be read as typed members.
      FilterHandlerTable slots;
      std::memcpy(&slots, table.bytes, sizeof slots);
      void* const written[FILTER_TABLE_SLOTS] = {
          reinterpret_cast<void*>(slots.create),  reinterpret_cast<void*>(slots.destroy),
          reinterpret_cast<void*>(slots.copy),    reinterpret_cast<void*>(slots.load),
          reinterpret_cast<void*>(slots.save),    reinterpret_cast<void*>(slots.process),
          reinterpret_cast<void*>(slots.flags),   reinterpret_cast<void*>(slots.descriptionLine)};
      const char* names[FILTER_TABLE_SLOTS] = {"create", "destroy", "copy",  "load",
                                               "save",   "process", "flags", "descriptionLine"};
      for (size_t slot = 0; slot < FILTER_TABLE_SLOTS; ++slot) {
        const size_t width = sizeof(void*);
        // A slot fails when it is null or its bytes still equal the fill. With 8-byte pointers,
        // index 2, copy, covers bytes 16 to 23 and is reported as slot 3, so written and names
        // must keep the order of the table in memory.
        if (written[slot] == nullptr ||
            std::memcmp(table.bytes + slot * width, before.bytes + slot * width, width) == 0)
          failCheck("slot " + std::to_string(slot + 1) + " (" + names[slot] + ")", "an operation",
                    written[slot] == nullptr ? "null" : "left as the host filled it", "write all eight slots");
      }
      const std::string changed = firstDifference(before, table, sizeof(FilterHandlerTable), sizeof table.bytes);
      if (!changed.empty())
        failCheck("the table past the eight slots", "untouched", changed, "write the eight slots and nothing else");
      expectEqual("lookups made", 0, lookupsMade, "the filter activation needs no service");
    });
  }
}

void twiceTheSame(CheckContext& context) {
  const ActivateServer activate = filterActivation(context);
  // Opposite fills: a slot byte the activation leaves alone is 0x00 in one table and 0xFF in the
  // other, so it shows as a difference. Bytes past the slots differ for the same reason and are
  // not compared.
  HostTable first = filledWith(0x00);
  HostTable second = filledWith(0xFF);
  activate(HOST_INTERFACE_VERSION, countingLookup, first.bytes, nullptr);
  activate(HOST_INTERFACE_VERSION, countingLookup, second.bytes, nullptr);
  const std::string changed = firstDifference(first, second, 0, sizeof(FilterHandlerTable));
  if (!changed.empty())
    failCheck("two activations", "identical tables", "the second differs: " + changed,
              "every activation fills the same eight operations");
}

void flagsAndDescription(CheckContext& context) {
  const FilterApi& api = context.filter();
  // Taken once before the runs, so that each of the three calls is compared with the same pointer.
  const char* first = api.descriptionLine();
  for (int call = 1; call <= 3; ++call)
    context.run("call " + std::to_string(call), [&] {
      expectEqual("flags", int32_t{0}, api.flags(), "flags returns 0: no flag set");
      const char* line = api.descriptionLine();
      if (line == nullptr || std::strcmp(line, kDescriptionLine) != 0)
        failCheck("descriptionLine", quoted(kDescriptionLine), quoted(line), "return the module's constant text");
      if (line != first)
        failCheck("descriptionLine", "the same pointer every call", "another pointer",
                  "return a constant owned by the module, not a fresh copy");
    });
}

}  // namespace

// The checks above are local to this file and reached through this list alone, so one left out
// never runs.
std::vector<Check> activationChecks() {
  return {
      {"activation-refuses-other-versions", "activation",
       "versions other than 2 give ActivateBadVersion and leave the table byte for byte as it was",
       refusesOtherVersions},
      {"activation-fills-eight-slots", "activation", "version 2 fills exactly the eight slots and returns ActivateOk",
       fillsEightSlots},
      {"activation-twice-the-same", "activation", "two activations fill identical tables", twiceTheSame},
      {"activation-flags-and-description", "activation",
       "flags returns 0 and descriptionLine the same \"Qel Stripewash\" on every call", flagsAndDescription},
  };
}
