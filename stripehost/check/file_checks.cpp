// The module file: loadable, one export, the record's fixed words, startup.
#include <algorithm>

#include "catalogue.h"
#include "elf_exports.h"

namespace {

void loadsWithEverySymbolBound(CheckContext& context) {
  ModuleLibrary library;
  std::string error;
  if (!library.open(context.modulePath(), error))
    failCheck("opening the file with RTLD_NOW", "every symbol bound at load", error,
              "link the module with -Wl,--no-undefined and only against libraries every host has");
}

void exportsTheRecordAlone(CheckContext& context) {
  std::vector<std::string> names;
  std::string error;
  if (!readElfExports(context.modulePath(), names, error))
    failCheck("reading the dynamic symbol table", "a shared object", error, "build the module as a shared library");
  std::sort(names.begin(), names.end());
  if (names != std::vector<std::string>{MODULE_RECORD_SYMBOL})
    failCheck("defined dynamic symbols", "{\"_mod_descrip\"}", shownList(names),
              "hide everything by default and export with a version script: { global: _mod_descrip; local: *; };");
}

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
  return text;
}

const ModuleRecord& rawRecord(const ModuleLibrary& library) {
  const void* symbol = library.symbol(MODULE_RECORD_SYMBOL);
  if (symbol == nullptr) failCheck("looking up _mod_descrip", "the exported record", "no such symbol", "export it");
  return *static_cast<const ModuleRecord*>(symbol);
}

ModuleLibrary openOrFail(const std::string& path) {
  ModuleLibrary library;
  std::string error;
  if (!library.open(path, error)) failCheck("opening the file", "a loadable module", error, "see file-loads-now");
  return library;
}

void recordFixedWords(CheckContext& context) {
  const ModuleLibrary library = openOrFail(context.modulePath());
  const ModuleRecord& record = rawRecord(library);
  const char* hint = "the first three words of _mod_descrip are fixed: 0x04121994, 2, 0x300";
  if (record.sync != MODULE_SYNC) failCheck("sync word (offset 0)", hex(MODULE_SYNC), hex(record.sync), hint);
  if (record.version != MODULE_VERSION)
    failCheck("version word (offset 4)", hex(MODULE_VERSION), hex(record.version), hint);
  if (record.machine != MODULE_MACHINE)
    failCheck("machine word (offset 8)", hex(MODULE_MACHINE), hex(record.machine), hint);
  if (record.startup == nullptr || record.shutdown == nullptr || record.servers == nullptr)
    failCheck("startup, shutdown and servers pointers", "all set", "a null pointer", "fill the record's last three words");
}

void startupReturnsFour(CheckContext& context) {
  const ModuleLibrary library = openOrFail(context.modulePath());
  const ModuleRecord& record = rawRecord(library);
  if (record.startup == nullptr || record.shutdown == nullptr)
    failCheck("startup and shutdown", "both set", "a null pointer", "fill the record's words at offsets 12 and 16");
  const char* hint = "startup does nothing but return 4, however often it is called";
  expectEqual("first startup", int32_t{MODULE_STARTUP_RESULT}, record.startup(), hint);
  for (int round = 1; round <= 5; ++round) {
    record.shutdown();
    expectEqual("startup after shutdown, round " + std::to_string(round), int32_t{MODULE_STARTUP_RESULT},
                record.startup(), hint);
    expectEqual("startup twice in a row, round " + std::to_string(round), int32_t{MODULE_STARTUP_RESULT},
                record.startup(), hint);
  }
  record.shutdown();
}

}  // namespace

std::vector<Check> fileChecks() {
  return {
      {"file-loads-now", "file", "the file loads with every symbol bound at once (RTLD_NOW)", loadsWithEverySymbolBound},
      {"file-exports-one-symbol", "file", "the file exports _mod_descrip and no other symbol", exportsTheRecordAlone},
      {"record-fixed-words", "file", "the module record's sync, version and machine words", recordFixedWords},
      {"startup-returns-four", "file", "startup returns 4, also after shutdown and repeatedly", startupReturnsFour},
  };
}
