/*
 * Loads a module from a library, checks its record and calls the servers it lists. load starts the
 * module only after the record has passed, and the destructor shuts down only what still has a
 * record. findServer and activate rely on that check, as they walk the server list without testing
 * it for null.
 */
#include "loaded_module.h"

#include <cstdio>
#include <cstring>

// Pads to eight digits, so 26 gives 0x0000001a; that is ten characters and fits the buffer with
// its terminator.
std::string hexWord(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(value));
  return text;
}

namespace {

// Says which fixed word of the record is off, or nothing.
std::string recordProblem(const ModuleRecord& record) {
  // The sync word is tested first, because without it the other fields need not be a record at
  // all.
  if (record.sync != MODULE_SYNC)
    return "sync word is " + hexWord(record.sync) + ", expected " + hexWord(MODULE_SYNC);
  if (record.version != MODULE_VERSION)
    return "record version is " + std::to_string(record.version) + ", expected " +
           std::to_string(MODULE_VERSION);
  if (record.machine != MODULE_MACHINE)
    return "machine word is " + hexWord(record.machine) + ", expected " + hexWord(MODULE_MACHINE);
  if (record.startup == nullptr) return "the record has no startup operation";
  if (record.servers == nullptr) return "the record has no server list";
  return {};
}

}  // namespace

std::unique_ptr<LoadedModule> LoadedModule::load(const std::string& path, std::string& error) {
  std::unique_ptr<LoadedModule> module(new LoadedModule());
  module->path_ = path;
  std::string why;
  if (!module->library_.open(path, why)) {
    error = path + ": not a loadable module: " + why;
    return nullptr;
  }
  const void* symbol = module->library_.symbol(MODULE_RECORD_SYMBOL);
  if (symbol == nullptr) {
    error = path + ": not a module: it does not export " MODULE_RECORD_SYMBOL;
    return nullptr;
  }
  module->record_ = static_cast<const ModuleRecord*>(symbol);
  why = recordProblem(*module->record_);
  if (!why.empty()) {
    error = path + ": not a module of this host: " + why;
    module->record_ = nullptr;  // no shutdown for a module never started
    return nullptr;
  }
  // The startup result is kept but not judged here: load succeeds whatever it is, and shutdown
  // will still be called.
  module->startupResult_ = module->record_->startup();
  return module;
}

LoadedModule::~LoadedModule() {
  // Members are destroyed after this body, so library_ still exists while the module's shutdown
  // runs.
  if (record_ != nullptr && record_->shutdown != nullptr) record_->shutdown();
}

const ServerEntry* LoadedModule::findServer(const char* className, const char* serverName) const {
  // An entry with a null class name ends the list, so it is tested before strcmp sees it. An entry
  // without a server name is skipped, and of duplicates the first wins.
  for (const ServerEntry* entry = record_->servers; entry->className != nullptr; ++entry) {
    if (std::strcmp(entry->className, className) == 0 && entry->serverName != nullptr &&
        std::strcmp(entry->serverName, serverName) == 0)
      return entry;
  }
  return nullptr;
}

// An empty result means no server was called, and error says why. Any number is the server's own
// answer, even a refusal, and leaves error untouched, so the caller must judge it.
std::optional<int32_t> LoadedModule::activate(const char* className, const char* serverName, void* local, LookupService lookup,
                               std::string& error, int32_t version) const {
  const ServerEntry* server = findServer(className, serverName);
  if (server == nullptr || server->activate == nullptr) {
    error = path_ + ": no " + className + " server named " + serverName;
    return std::nullopt;
  }
  return server->activate(version, lookup, local, nullptr);
}
