/*
 * Plays the scene's storage for one settings record: the contexts it hands out carry the record's
 * own address and a callback that copies bytes from or to it. The two free functions each run one
 * save or load through such a context. A context is usable only while its record lives and stays
 * where it is.
 */
#include "scene_record.h"

#include <algorithm>
#include <cstring>

SceneRecord::SceneRecord(const std::string& text) {
  std::memcpy(bytes_.data(), text.data(), std::min(text.size(), bytes_.size()));
}

LoadContext SceneRecord::loadContext() {
  LoadContext context{};
  context.privateData = this;
  context.read = &SceneRecord::read;
  return context;
}

SaveContext SceneRecord::saveContext() {
  SaveContext context{};
  context.privateData = this;
  context.write = &SceneRecord::write;
  return context;
}

std::string SceneRecord::text() const {
  const auto end = std::find(bytes_.begin(), bytes_.end(), '\0');
  return std::string(bytes_.begin(), end);
}

int32_t SceneRecord::read(void* privateData, char* buffer, int32_t length) noexcept {
  auto& record = *static_cast<SceneRecord*>(privateData);
  ++record.readCalls_;
  record.lastLength_ = length;
  // The smallest limit wins: a request for 100 bytes after deliverOnly(10) copies at most 10. A
  // negative length or count becomes 0.
  const int32_t count = std::max(0, std::min({length, record.delivered_, SETTINGS_RECORD_BYTES}));
  std::memcpy(buffer, record.bytes_.data(), static_cast<size_t>(count));
  return count;
}

int32_t SceneRecord::write(void* privateData, const char* buffer, int32_t length) noexcept {
  auto& record = *static_cast<SceneRecord*>(privateData);
  ++record.writeCalls_;
  record.lastLength_ = length;
  // Cleared first, so a shorter save keeps no tail of the one before it.
  record.bytes_.fill('\0');
  const int32_t count = std::max(0, std::min(length, SETTINGS_RECORD_BYTES));
  std::memcpy(record.bytes_.data(), buffer, static_cast<size_t>(count));
  return count;
}

SceneRecord::Bytes saveSettingsRecord(const FilterApi& api, FilterInstance instance) {
  SceneRecord record;
  const SaveContext context = record.saveContext();
  api.save(instance, context);
  return record.bytes();
}

void loadSettingsRecord(const FilterApi& api, FilterInstance instance, SceneRecord record) {
  const LoadContext context = record.loadContext();
  api.load(instance, context);
}
