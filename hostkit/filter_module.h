// The module a command works with: loaded from its file, its record
// checked and its filter server activated, as the renderer does at start.
#pragma once

#include <memory>
#include <string>

#include "filter_api.h"
#include "loaded_module.h"

class FilterModule {
 public:
  // Null with a message naming the file and what is wrong with it. lookup
  // is what the filter server's activation is offered.
  static std::unique_ptr<FilterModule> open(const std::string& path, LookupService lookup, std::string& error);

  const LoadedModule& module() const { return *module_; }
  const FilterApi& api() const { return api_; }

 private:
  FilterModule() = default;
  std::unique_ptr<LoadedModule> module_;
  FilterApi api_;
};
