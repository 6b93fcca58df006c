// A module file opened as a shared library: the one place that knows
// dlopen from LoadLibrary.
#pragma once

#include <string>

class ModuleLibrary {
 public:
  ModuleLibrary() = default;
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;
  ModuleLibrary(ModuleLibrary&& other) noexcept;
  ModuleLibrary& operator=(ModuleLibrary&& other) noexcept;
  ~ModuleLibrary();

  // Opens path with every symbol bound now; on failure returns false and
  // says why in error.
  bool open(const std::string& path, std::string& error);

  // Address of an exported symbol, or null.
  void* symbol(const char* name) const;

  void close();

 private:
  void* handle_ = nullptr;
};
