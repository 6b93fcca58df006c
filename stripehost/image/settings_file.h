// A settings file: one settings record as the module saves it, on disk.
#pragma once

#include <string>

#include <hostkit/scene_record.h>

enum class SettingsFileRead { Loaded, Missing, Failed };

// Reads path into record: a file of up to one record's bytes, the rest
// zero (so a typed text such as "6 1 2 0.5 0.25" serves). Missing when
// there is no such file; Failed with a message for anything else.
SettingsFileRead readSettingsFile(const std::string& path, SceneRecord::Bytes& record, std::string& error);

// Reads path and loads its record into the instance through the module's
// load; the same results as readSettingsFile, and nothing loaded unless
// Loaded.
SettingsFileRead loadSettingsFile(const FilterApi& api, FilterInstance instance, const std::string& path,
                                  std::string& error);

// Writes the whole record to path atomically.
bool writeSettingsFile(const std::string& path, const SceneRecord::Bytes& record, std::string& error);
