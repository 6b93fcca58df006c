// The module file: loadable, built for this machine, one export, imports
// and start-up code a host accepts, the record's fixed words, startup.
#include <algorithm>

#include <stripehost/module_file/module_file.h>

#include "catalogue.h"

namespace {

// How this system's loader opens the file, and what it must find.
#if defined(_WIN32)
const char kOpening[] = "opening the file with LoadLibrary";
const char kBoundAtLoad[] = "every imported DLL and function found at load";
const char kLoadHint[] = "a module is a DLL for this machine that imports only DLLs every Windows has";
#else
const char kOpening[] = "opening the file with RTLD_NOW";
const char kBoundAtLoad[] = "every symbol bound at load";
const char kLoadHint[] = "a module is a shared library built for this machine";
#endif

// ERROR_MOD_NOT_FOUND: the file is there, a DLL it imports is not.
constexpr const char* kWindowsDependencyMissing = "(Windows error 126)";

// The first match decides. The Windows code is sought with its brackets, so "(Windows error 1260)"
// does not count as 126. An error that fits neither text gets the general hint for this system.
const char* loadFailureHint(const std::string& error) {
  if (error.find("undefined symbol") != std::string::npos)
    return "link the module with -Wl,--no-undefined and only against libraries every host has";
  if (error.find(kWindowsDependencyMissing) != std::string::npos)
    return "a DLL the module imports was not found: import only DLLs that are part of Windows "
           "(see file-imports-system-only)";
  return kLoadHint;
}

// The loader's own text serves twice: it is shown as what came, and it picks the hint. Binding
// everything here brings out an unresolved symbol as a load error, not as a crash at the first
// call in some later check.
void loadsWithEverySymbolBound(CheckContext& context) {
  ModuleLibrary library;
  std::string error;
  if (!library.open(context.modulePath(), error))
    failCheck(kOpening, kBoundAtLoad, error, loadFailureHint(error));
}

// What every check past the file's own needs: the host finds the record and
// accepts its words. When it does not, those checks are skipped.
void isAModule(CheckContext& context) { context.module(); }

// Gives the checks below the file's tables without loading it. It relies on failCheck not
// returning: otherwise a ModuleFile that was never filled would reach the caller and be judged as
// if it were read.
ModuleFile readOrFail(const CheckContext& context) {
  ModuleFile file;
  std::string error;
  if (!readModuleFile(context.modulePath(), file, error))
    failCheck("reading the file's headers", "a shared object or a Windows DLL", error,
              "build the module as a shared library (a DLL on Windows)");
  return file;
}

void exportsTheRecordAlone(CheckContext& context) {
  ModuleFile file = readOrFail(context);
  std::vector<std::string>& names = file.exports;
  // Sorting makes the finding list the names in one order, whatever order the file's table has.
  // names is a reference, so this reorders file.exports itself.
  std::sort(names.begin(), names.end());
  const char* hint = file.format == ModuleFile::Pe
                         ? "export the record alone with __declspec(dllexport), and link with -Wl,--exclude-all-symbols"
                         : "hide everything by default and export with a version script: { global: _mod_descrip; local: *; };";
  // The whole list is compared, so exactly one entry with the record's name passes. An empty table
  // fails, and so do {"_init", "_mod_descrip"} and the record's name listed twice.
  if (names != std::vector<std::string>{MODULE_RECORD_SYMBOL})
    failCheck(file.format == ModuleFile::Pe ? "names in the export table" : "defined dynamic symbols",
              "{\"_mod_descrip\"}", shownList(names), hint);
  // An export without a name cannot show up in the list above, so it has a count of its own. A
  // file with _mod_descrip and one such export passes the comparison and fails here, with 1 shown.
  if (file.exportsByOrdinalOnly != 0)
    failCheck("exports by ordinal alone", "none", shown(file.exportsByOrdinalOnly), hint);
}

// The same description is used either way: set against the host's machine in a failure, or left as
// a note when the check passes.
void builtForThisMachine(CheckContext& context) {
  const ModuleFile file = readOrFail(context);
  if (!file.machineIsHosts)
    failCheck("the file's machine", file.hostMachine, file.description,
              "a host loads only modules built for its own machine: build one file per edition of the host");
  context.note(file.description);
}

void importsOnlySystemLibraries(CheckContext& context) {
  const ModuleFile file = readOrFail(context);
  // The rule is about DLLs, so a file of another format passes with a note that says why nothing
  // was compared.
  if (file.format != ModuleFile::Pe) {
    context.note("a shared object: file-loads-now binds its libraries");
    return;
  }
  // All offending DLLs are collected before the check fails, so one run names every one of them.
  std::vector<std::string> others;
  for (const std::string& dll : file.importedDlls)
    if (!isWindowsSystemDll(dll)) others.push_back(dll);
  if (!others.empty())
    failCheck("DLLs imported that are not part of Windows", "none", shownList(others),
              "link the C and C++ runtimes statically (-static -static-libgcc -static-libstdc++): a host has no "
              "compiler runtime DLLs");
  std::string list;
  // The first name brings the prefix and later ones a comma: KERNEL32.dll and msvcrt.dll give
  // "imports KERNEL32.dll, msvcrt.dll". With no imports the list stays empty and the note below
  // says so.
  for (const std::string& dll : file.importedDlls) list += (list.empty() ? "imports " : ", ") + dll;
  context.note(list.empty() ? "imports nothing" : list);
}

void noTlsCallbacks(CheckContext& context) {
  const ModuleFile file = readOrFail(context);
  if (file.format != ModuleFile::Pe) {
    context.note("a shared object: no TLS directory to read");
    return;
  }
  if (file.tlsCallbacks != 0)
    failCheck("callbacks in the TLS directory", "none", shown(file.tlsCallbacks),
              "they run module code whenever the host starts or ends a thread, before the host has called the "
              "module; mingw-w64's runtime adds two unless its __dyn_tls_init_callback is defined as null");
}

// The result points into the loaded library, so the caller has to keep its ModuleLibrary for as
// long as it uses the record. The null test must end the check, because the next line dereferences
// the symbol.
const ModuleRecord& rawRecord(const ModuleLibrary& library) {
  const void* symbol = library.symbol(MODULE_RECORD_SYMBOL);
  if (symbol == nullptr) failCheck("looking up _mod_descrip", "the exported record", "no such symbol", "export it");
  return *static_cast<const ModuleRecord*>(symbol);
}

// For checks that need the library open but do not test loading itself: a failure here only refers
// to file-loads-now, which gives the full hint.
ModuleLibrary openOrFail(const std::string& path) {
  ModuleLibrary library;
  std::string error;
  if (!library.open(path, error)) failCheck("opening the file", "a loadable module", error, "see file-loads-now");
  return library;
}

// Takes the record straight from the exported symbol and compares word by word in the order of the
// offsets. The first mismatch ends the check, so a finding names one word even when several are
// wrong.
void recordFixedWords(CheckContext& context) {
  const ModuleLibrary library = openOrFail(context.modulePath());
  const ModuleRecord& record = rawRecord(library);
  const char* hint = "the first three words of _mod_descrip are fixed: 0x04121994, 2, 0x300";
  if (record.sync != MODULE_SYNC) failCheck("sync word (offset 0)", hexWord(MODULE_SYNC), hexWord(record.sync), hint);
  if (record.version != MODULE_VERSION)
    failCheck("version word (offset 4)", hexWord(MODULE_VERSION), hexWord(record.version), hint);
  if (record.machine != MODULE_MACHINE)
    failCheck("machine word (offset 8)", hexWord(MODULE_MACHINE), hexWord(record.machine), hint);
  // One null among the three is enough to fail, and the finding does not say which it was.
  if (record.startup == nullptr || record.shutdown == nullptr || record.servers == nullptr)
    failCheck("startup, shutdown and servers pointers", "all set", "a null pointer", "fill the record's last three words");
}

void startupReturnsFour(CheckContext& context) {
  const ModuleLibrary library = openOrFail(context.modulePath());
  const ModuleRecord& record = rawRecord(library);
  // Both pointers are called below, so they are tested first. servers is not used here and is left
  // to record-fixed-words.
  if (record.startup == nullptr || record.shutdown == nullptr)
    failCheck("startup and shutdown", "both set", "a null pointer", "fill the record's words at offsets 12 and 16");
  const char* hint = "startup does nothing but return 4, however often it is called";
  expectEqual("first startup", int32_t{MODULE_STARTUP_RESULT}, record.startup(), hint);
  // Each round begins with the module started, shuts it down once and starts it twice. That covers
  // a start after a shutdown and a start while already started. With the first call and five
  // rounds, startup runs 11 times.
  for (int round = 1; round <= 5; ++round) {
    record.shutdown();
    expectEqual("startup after shutdown, round " + std::to_string(round), int32_t{MODULE_STARTUP_RESULT},
                record.startup(), hint);
    expectEqual("startup twice in a row, round " + std::to_string(round), int32_t{MODULE_STARTUP_RESULT},
                record.startup(), hint);
  }
  // The last round leaves the module started. This sixth shutdown ends the check with the module
  // shut down before library goes out of scope.
  record.shutdown();
}

}  // namespace

// The order of the list matters, because a gate acts on the checks that come after it.
// file-machine stands first so that a file for another machine is not examined further, and
// file-is-a-module stands before the checks that take the record for granted. A new check belongs
// after the gates whose success it depends on.
std::vector<Check> fileChecks() {
  return {
      {"file-machine", "file", "the file is built for this host's machine (ELF or PE machine and format)",
       builtForThisMachine, Gate::SkipsEveryLaterCheck, "the file is not a library for this machine (see file-machine)"},
      // The checks that read the file's tables come before the load: a
      // file that does not load, for want of a DLL no host has, say, is
      // still told what its tables show.
      {"file-exports-one-symbol", "file", "the file exports _mod_descrip and no other symbol", exportsTheRecordAlone},
      {"file-imports-system-only", "file", "a DLL imports only from DLLs that are part of Windows",
       importsOnlySystemLibraries},
      {"file-no-tls-callbacks", "file", "a DLL has no TLS callbacks, which would run at every thread's start",
       noTlsCallbacks},
      {"file-loads-now", "file", "the file loads with every symbol bound at once (RTLD_NOW, LoadLibrary)",
       loadsWithEverySymbolBound, Gate::SkipsEveryLaterCheck, "the file does not load (see file-loads-now)"},
      {"file-is-a-module", "file", "the host finds _mod_descrip and accepts it, as every later check needs", isAModule,
       Gate::SkipsLaterModuleChecks, "the host does not accept the file as a module (see file-is-a-module)"},
      {"record-fixed-words", "file", "the module record's sync, version and machine words", recordFixedWords},
      {"startup-returns-four", "file", "startup returns 4, also after shutdown and repeatedly", startupReturnsFour},
  };
}
