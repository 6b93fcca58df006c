// The symbols a shared object file exports, read from its dynamic symbol
// table: what a dynamic loader could bind to by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Names of the defined global and weak symbols of the file's .dynsym, in
// table order. On failure returns false with a reason in error.
bool readElfExports(const std::string& path, std::vector<std::string>& names, std::string& error);

// The file's e_machine (EM_*). On failure returns false with a reason.
bool readElfMachine(const std::string& path, uint16_t& machine, std::string& error);
