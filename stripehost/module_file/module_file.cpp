/*
 * Describes a module file in one ModuleFile whatever its format. Files that begin with MZ go to
 * the PE reader, and others go to the ELF readers, which exist only in builds for systems other
 * than Windows. The PE side parses once into a PeFile and copies the results over, while the ELF
 * side opens the path again for the machine, the exports and the build id.
 */
#include "module_file.h"

#include <algorithm>
#include <cctype>

#include "pe_file.h"
#if !defined(_WIN32)
#include <elf.h>

#include "elf_build_id.h"
#include "elf_exports.h"
#endif

namespace {

// file is left untouched on failure, because the parsing goes into a local PeFile first.
bool readPe(const std::string& path, ModuleFile& file, std::string& error) {
  PeFile pe;
  if (!readPeFile(path, pe, error)) return false;
  file.format = ModuleFile::Pe;
  file.description = describePeFile(pe);
  file.machine = peMachineName(pe.machine);
  file.hostMachine = peMachineName(hostPeMachine());
  // A host loads a DLL of its own machine and header format only.
  file.machineIsHosts = pe.machine == hostPeMachine() && pe.isPe32Plus == (hostPeMachine() == kPeMachineAmd64);
  file.exports = pe.exports;
  file.exportsByOrdinalOnly = pe.exportsByOrdinalOnly;
  file.importedDlls = pe.importedDlls;
  file.tlsCallbacks = pe.tlsCallbacks;
  file.fileVersion = pe.fileVersion;
  return true;
}

#if !defined(_WIN32)
std::string elfMachineName(uint16_t machine) {
  switch (machine) {
    case EM_X86_64: return "x86-64";
    case EM_386: return "i386";
    case EM_AARCH64: return "AArch64";
    case EM_ARM: return "ARM";
    default: return "machine " + std::to_string(machine);
  }
}

// Chosen when this program is compiled, so a 32-bit build on a 64-bit system reports i386.
uint16_t hostElfMachine() {
#if defined(__x86_64__)
  return EM_X86_64;
#elif defined(__i386__)
  return EM_386;
#elif defined(__aarch64__)
  return EM_AARCH64;
#else
  // On other processors hostMachine reads "machine 0", and a file for a real machine does not
  // count as the host's.
  return EM_NONE;
#endif
}

bool readElf(const std::string& path, ModuleFile& file, std::string& error) {
  uint16_t machine = 0;
  // The machine is read first, so a file that is not ELF is rejected before its symbols are looked
  // for. A failure in the export table can leave some names in file.exports.
  if (!readElfMachine(path, machine, error) || !readElfExports(path, file.exports, error)) return false;
  file.format = ModuleFile::Elf;
  file.machine = elfMachineName(machine);
  file.hostMachine = elfMachineName(hostElfMachine());
  file.machineIsHosts = machine == hostElfMachine();
  file.description = "ELF shared object for " + file.machine;
  // An absent build id leaves this empty and does not fail the read.
  file.buildId = readElfBuildId(path);
  return true;
}
#endif

}  // namespace

bool readModuleFile(const std::string& path, ModuleFile& file, std::string& error) {
  if (looksLikePeFile(path)) return readPe(path, file, error);
#if defined(_WIN32)
  return error = "not a Windows DLL (no MZ header)", false;
#else
  return readElf(path, file, error);
#endif
}

bool isWindowsModule(const std::string& path) { return looksLikePeFile(path); }

std::string windowsModuleMachine(const std::string& path) {
  if (!looksLikePeFile(path)) return {};
  PeFile pe;
  std::string error;
  return readPeFile(path, pe, error) ? describePeFile(pe) : error;
}

bool isWindowsSystemDll(const std::string& name) {
  std::string lower = name;
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char above 127 can be.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  static const char* const kSystemDlls[] = {"kernel32.dll", "user32.dll",  "gdi32.dll",    "advapi32.dll",
                                            "msvcrt.dll",   "ntdll.dll",   "shell32.dll",  "ole32.dll",
                                            "oleaut32.dll", "ws2_32.dll",  "comctl32.dll", "version.dll"};
  // Whole names are compared, extension included, so "KERNEL32.DLL" matches but "kernel32" does
  // not.
  for (const char* system : kSystemDlls)
    if (lower == system) return true;
  // The API sets of current Windows resolve to system DLLs.
  return lower.rfind("api-ms-win-", 0) == 0;
}
