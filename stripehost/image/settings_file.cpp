/*
 * Moves one settings record between a file and a filter instance. readSettingsFile checks what the
 * path is before opening it and tells a missing file from a failed read. loadSettingsFile hands
 * the record to the instance only when that read returns Loaded, and writeSettingsFile leaves the
 * writing to writeFileAtomically.
 */
#include "settings_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "atomic_file.h"

SettingsFileRead readSettingsFile(const std::string& path, SceneRecord::Bytes& record, std::string& error) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return SettingsFileRead::Missing;
    error = std::string("cannot read: ") + std::strerror(errno);
    return SettingsFileRead::Failed;
  }
  // Checked before fopen, since opening a named pipe for reading would block until a writer came.
  if (!S_ISREG(info.st_mode)) {
    error = "not a regular file";
    return SettingsFileRead::Failed;
  }
  if (info.st_size > SETTINGS_RECORD_BYTES) {
    error = "not a settings file: " + std::to_string(info.st_size) + " bytes, a settings record has at most " +
            std::to_string(SETTINGS_RECORD_BYTES);
    return SettingsFileRead::Failed;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return SettingsFileRead::Failed;
  }
  // A shorter file sets only the leading bytes: after 5 bytes of text, byte 5 onward stays zero.
  record.fill('\0');
  std::fread(record.data(), 1, record.size(), file);
  // A short count is normal here, so ferror decides, and it must be asked before fclose ends the
  // stream.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    error = "cannot read";
    return SettingsFileRead::Failed;
  }
  return SettingsFileRead::Loaded;
}

SettingsFileRead loadSettingsFile(const FilterApi& api, FilterInstance instance, const std::string& path,
                                  std::string& error) {
  SceneRecord::Bytes record{};
  const SettingsFileRead read = readSettingsFile(path, record, error);
  if (read == SettingsFileRead::Loaded) loadSettingsRecord(api, instance, SceneRecord(record));
  return read;
}

bool writeSettingsFile(const std::string& path, const SceneRecord::Bytes& record, std::string& error) {
  return writeFileAtomically(path, record.data(), record.size(), error);
}
