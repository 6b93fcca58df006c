// A module file loaded the way the renderer loads it: the exported record
// checked, started, its servers found, and unloaded after shutdown.
#pragma once

#include <memory>
#include <string>

#include <abi/filter_table.h>
#include <abi/module_record.h>
#include "module_library.h"

// The server name both of our servers bear.
inline constexpr const char* kStripewashServer = "Qel_Stripewash";

class LoadedModule {
 public:
  // Opens path, checks the record's fixed words and calls startup. Returns
  // null with a message naming the file and the problem.
  static std::unique_ptr<LoadedModule> load(const std::string& path, std::string& error);

  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;
  ~LoadedModule();  // shutdown, then unload

  const std::string& path() const { return path_; }
  const ModuleRecord& record() const { return *record_; }
  int32_t startupResult() const { return startupResult_; }

  // The entry of the server list with exactly these names, or null.
  const ServerEntry* findServer(const char* className, const char* serverName = kStripewashServer) const;

  // Activates the filter server into table, offering lookup. On failure
  // returns false with a message (server missing, activation refused).
  bool activateFilter(FilterHandlerTable& table, std::string& error, int32_t version = HOST_INTERFACE_VERSION,
                      LookupService lookup = nullptr) const;

  // Activates the panel server for instance with lookup; returns its code,
  // or -1 with a message when the server is missing.
  int32_t activatePanel(FilterInstance instance, LookupService lookup, std::string& error) const;

 private:
  LoadedModule() = default;

  std::string path_;
  ModuleLibrary library_;
  const ModuleRecord* record_ = nullptr;
  int32_t startupResult_ = 0;
};
