#include "settings_text.h"

#include "settings_text_reader.h"
#include "settings_text_writer.h"

namespace stripewash {

int32_t loadSettings(LineSettings* settings, const LoadContext* context) noexcept {
  // Zero bytes first: a host that delivers fewer than 64 bytes leaves the
  // rest as zero bytes, so nothing unset is ever parsed.
  SettingsText record{};
  context->read(context->privateData, record.bytes, SETTINGS_RECORD_BYTES);
  readSettingsText(record, *settings);
  return 0;
}

int32_t saveSettings(const LineSettings* settings, const SaveContext* context) noexcept {
  SettingsText record{};
  writeSettingsText(*settings, record);
  context->write(context->privateData, record.bytes, SETTINGS_RECORD_BYTES);
  return 0;
}

}  // namespace stripewash
