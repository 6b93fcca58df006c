// The filter a command works with: a module file loaded, its record checked
// and the filter server of the given name activated with every slot filled,
// as the renderer does at start; and the panel server of the same name.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "filter_api.h"
#include "loaded_module.h"

class FilterModule {
 public:
  // Null with a message naming the file and what is wrong with it. lookup
  // is what the filter server's activation is offered.
  static std::unique_ptr<FilterModule> open(const std::string& path, const std::string& serverName,
                                            LookupService lookup, std::string& error);

  const LoadedModule& module() const { return *module_; }
  const FilterApi& api() const { return *api_; }
  const std::string& serverName() const { return serverName_; }

  // A new instance, or null with a message when create gives none.
  std::unique_ptr<ScopedInstance> makeInstance(std::string& error) const;

  // Activates the panel server for instance with lookup: its result code,
  // or nothing, with a message, when the module has no such server.
  std::optional<int32_t> activatePanel(FilterInstance instance, LookupService lookup, std::string& error) const;

 private:
  FilterModule() = default;
  std::unique_ptr<LoadedModule> module_;
  std::optional<FilterApi> api_;
  std::string serverName_;
};
