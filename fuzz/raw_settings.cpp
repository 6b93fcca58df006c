/*
 * Reads and writes the settings in one fixed order, 3 x 4 + 2 x 8 = 28 bytes; a change to one
 * function needs the same in the other and in kRawSettingsBytes.
 */
#include "raw_settings.h"

Settings takeRawSettings(InputReader& reader) {
  Settings settings;
  settings.stepSize = reader.take<int32_t>();
  settings.softenMode = reader.take<int32_t>();
  settings.thickness = reader.take<int32_t>();
  settings.darkFactor = reader.take<double>();
  settings.boostFactor = reader.take<double>();
  return settings;
}

void putRawSettings(InputWriter& writer, const Settings& settings) {
  writer.put(settings.stepSize).put(settings.softenMode).put(settings.thickness);
  writer.put(settings.darkFactor).put(settings.boostFactor);
}
