// A module file loaded the way the renderer loads it: the exported record
// checked, started, and unloaded after shutdown. It names no server: a host
// asks for the one it wants by class and name.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <abi/filter_table.h>
#include <abi/module_record.h>
#include "module_library.h"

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
  const ServerEntry* findServer(const char* className, const char* serverName) const;

  // Activates that server with local (a filter table to fill, an instance to
  // edit) and lookup: its result code, or nothing, with a message, when the
  // list has no such server.
  std::optional<int32_t> activate(const char* className, const char* serverName, void* local, LookupService lookup,
                   std::string& error, int32_t version = HOST_INTERFACE_VERSION) const;

 private:
  LoadedModule() = default;

  std::string path_;
  ModuleLibrary library_;
  const ModuleRecord* record_ = nullptr;
  int32_t startupResult_ = 0;
};

// A record word as findings show it: "0x04121994".
std::string hexWord(uint32_t value);
