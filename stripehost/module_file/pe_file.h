// What a Windows DLL says about itself in its headers, read from the file
// as bytes (on any platform): the machine, the exports, the DLLs it
// imports from, its TLS callbacks and the version in its version resource.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PeFile {
  uint16_t machine = 0;  // IMAGE_FILE_MACHINE_*
  bool isPe32Plus = false;
  bool isDll = false;
  std::vector<std::string> exports;  // names of the export table, in table order
  uint32_t exportsByOrdinalOnly = 0;  // exports that have no name
  std::vector<std::string> importedDlls;  // as the import table names them
  uint32_t tlsCallbacks = 0;  // entries of the TLS directory's callback list
  std::string fileVersion;  // the version resource's file version, "1.0.0.0"; empty without one
};

constexpr uint16_t kPeMachineI386 = 0x14c;
constexpr uint16_t kPeMachineAmd64 = 0x8664;

// The machine a checker built for this platform expects of a DLL: i386 or
// x86-64; 0 for any other platform.
uint16_t hostPeMachine();

// True when the file begins as a Windows executable image does ("MZ").
bool looksLikePeFile(const std::string& path);

// Reads the headers and tables; on failure returns false with the reason.
bool readPeFile(const std::string& path, PeFile& pe, std::string& error);

// "i386", "x86-64", "ARM64", ... or the number in hex.
std::string peMachineName(uint16_t machine);

// "PE32 DLL for i386", "PE32+ DLL for x86-64", ...
std::string describePeFile(const PeFile& pe);
