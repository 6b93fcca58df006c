// A module file as its headers describe it, whichever format it is in: an
// ELF shared object (read on Linux) or a Windows DLL (read everywhere).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ModuleFile {
  enum Format { Elf, Pe };
  Format format = Elf;
  std::string description;  // "ELF shared object for x86-64", "PE32+ DLL for x86-64"
  bool machineIsHosts = false;  // built for the machine of this checker
  std::string machine, hostMachine;  // their names
  std::vector<std::string> exports;  // names, in table order
  uint32_t exportsByOrdinalOnly = 0;
  std::vector<std::string> importedDlls;  // Pe only
  uint32_t tlsCallbacks = 0;              // Pe only
  std::string buildId;      // Elf: the linker's build id in hex; empty without one
  std::string fileVersion;  // Pe: the version resource's file version, "1.0.0.0"; empty without one
};

// Reads path's headers; on failure returns false with the reason.
bool readModuleFile(const std::string& path, ModuleFile& file, std::string& error);

// True when the file begins as a Windows image does: a DLL, readable or not.
bool isWindowsModule(const std::string& path);

// For a Windows DLL what its headers say it is ("PE32 DLL for i386"), or
// what is wrong with them; empty for any other file.
std::string windowsModuleMachine(const std::string& path);

// True for a DLL every Windows host has (the name in any case).
bool isWindowsSystemDll(const std::string& name);
