// One settings record held in memory and offered to the module's load and
// save as the scene's storage.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <abi/scene_storage.h>
#include "filter_api.h"

class SceneRecord {
 public:
  using Bytes = std::array<char, SETTINGS_RECORD_BYTES>;

  SceneRecord() = default;
  // text, then zero bytes up to the record's end; longer text is cut.
  explicit SceneRecord(const std::string& text);
  explicit SceneRecord(const Bytes& bytes) : bytes_(bytes) {}

  // How many bytes read hands over; fewer than the record imitates a host
  // that delivers a short record.
  void deliverOnly(int32_t count) { delivered_ = count; }

  LoadContext loadContext();
  SaveContext saveContext();

  const Bytes& bytes() const { return bytes_; }
  // The text up to the first zero byte.
  std::string text() const;

  int readCalls() const { return readCalls_; }
  int writeCalls() const { return writeCalls_; }
  int32_t lastLength() const { return lastLength_; }

 private:
  // The context's callbacks: copies only, nothing that can throw.
  static int32_t read(void* privateData, char* buffer, int32_t length) noexcept;
  static int32_t write(void* privateData, const char* buffer, int32_t length) noexcept;

  Bytes bytes_{};
  int32_t delivered_ = SETTINGS_RECORD_BYTES;
  int readCalls_ = 0;
  int writeCalls_ = 0;
  int32_t lastLength_ = 0;
};

// The instance's settings as the module saves them.
SceneRecord::Bytes saveSettingsRecord(const FilterApi& api, FilterInstance instance);

// Loads record into the instance through the module.
void loadSettingsRecord(const FilterApi& api, FilterInstance instance, SceneRecord record);
