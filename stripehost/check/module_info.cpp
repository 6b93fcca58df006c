#include "module_info.h"

#include <cstdio>
#include <vector>

#include <facts/module_facts.h>
#include <hostkit/filter_module.h>
#include <hostkit/host_session.h>
#include <hostkit/scene_record.h>
#include <hostkit/scripted_panel.h>
#include <stripehost/module_file/module_file.h>
#include <stripehost/text/json_text.h>

namespace {

const char* orNull(const char* text) { return text != nullptr ? text : "(null)"; }

struct ModuleFacts {
  std::string file;  // "ELF shared object for x86-64"; empty when the headers cannot be read
  std::string buildId, fileVersion;
  uint32_t sync = 0, version = 0, machine = 0;
  int startup = 0;
  std::vector<std::pair<std::string, std::string>> servers;  // class, server
  std::string description;
  int flags = 0;
  std::string defaults;
};

void printText(const std::string& shownPath, const ModuleFacts& facts) {
  std::printf("module    %s\n", shownPath.c_str());
  if (!facts.file.empty()) {
    std::string identity;
    if (!facts.buildId.empty()) identity = " (build id " + facts.buildId + ")";
    if (!facts.fileVersion.empty()) identity = " (version " + facts.fileVersion + ")";
    std::printf("file      %s%s\n", facts.file.c_str(), identity.c_str());
  }
  std::printf("record    %s: sync 0x%08x, version %u, machine 0x%x\n", MODULE_RECORD_SYMBOL,
              static_cast<unsigned>(facts.sync), static_cast<unsigned>(facts.version),
              static_cast<unsigned>(facts.machine));
  std::printf("startup   returned %d\n", facts.startup);
  std::printf("servers\n");
  for (const auto& [className, serverName] : facts.servers)
    std::printf("  %-22s %s\n", className.c_str(), serverName.c_str());
  std::printf("filter    \"%s\", flags %d\n", facts.description.c_str(), facts.flags);
  std::printf("defaults  \"%s\"\n", facts.defaults.c_str());
}

void printJson(const std::string& shownPath, const ModuleFacts& facts) {
  std::string servers;
  for (const auto& [className, serverName] : facts.servers)
    servers += std::string(servers.empty() ? "" : ", ") + "{\"class\": " + jsonString(className) +
               ", \"server\": " + jsonString(serverName) + "}";
  const auto orJsonNull = [](const std::string& text) { return text.empty() ? "null" : jsonString(text); };
  std::printf("{\"module\": %s, \"file\": %s, \"buildId\": %s, \"fileVersion\": %s,\n", jsonString(shownPath).c_str(),
              orJsonNull(facts.file).c_str(), orJsonNull(facts.buildId).c_str(), orJsonNull(facts.fileVersion).c_str());
  std::printf(" \"record\": {\"symbol\": %s, \"sync\": %u, \"version\": %u, \"machine\": %u}, \"startup\": %d,\n",
              jsonString(MODULE_RECORD_SYMBOL).c_str(), static_cast<unsigned>(facts.sync),
              static_cast<unsigned>(facts.version), static_cast<unsigned>(facts.machine), facts.startup);
  std::printf(" \"servers\": [%s],\n", servers.c_str());
  std::printf(" \"filter\": {\"description\": %s, \"flags\": %d}, \"defaults\": %s}\n",
              jsonString(facts.description).c_str(), facts.flags, jsonString(facts.defaults).c_str());
}

}  // namespace

int printModuleInfo(const std::string& path, const std::string& shownPath, const char* programName, bool json) {
  ModuleFile file;
  std::string error;
  ModuleFacts facts;
  if (readModuleFile(path, file, error)) {
    facts.file = file.description;
    facts.buildId = file.buildId;
    facts.fileVersion = file.fileVersion;
  }
  ScriptedPanel noPanel;
  HostSession session(noPanel, kModuleName);
  const auto module = FilterModule::open(path, kServerName, session.lookup(), error);
  if (!module) {
    std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
    return 1;
  }
  const ModuleRecord& record = module->module().record();
  facts.sync = record.sync;
  facts.version = record.version;
  facts.machine = record.machine;
  facts.startup = static_cast<int>(module->module().startupResult());
  for (const ServerEntry* entry = record.servers; entry->className != nullptr; ++entry)
    facts.servers.emplace_back(entry->className, orNull(entry->serverName));
  const FilterApi& api = module->api();
  facts.description = orNull(api.descriptionLine());
  facts.flags = static_cast<int>(api.flags());
  const auto instance = module->makeInstance(error);
  if (!instance) {
    std::fprintf(stderr, "%s: %s\n", programName, error.c_str());
    return 1;
  }
  facts.defaults = SceneRecord(saveSettingsRecord(api, instance->get())).text();
  if (json)
    printJson(shownPath, facts);
  else
    printText(shownPath, facts);
  return 0;
}
