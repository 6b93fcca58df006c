/*
 * Connects the filter's functions to the host's table of function pointers. Once the version
 * matches, activateFilter fills the table; the slot functions that take an instance cast it back
 * to LineSettings and pass the call on. All of them are noexcept, so an exception cannot unwind
 * into the host but ends the process.
 */
#include "activate_filter.h"

#include <filter/line_settings.h>
#include <filter/scanline_renderer.h>
#include <filter/settings_text.h>
#include <abi/filter_table.h>

namespace stripewash {

namespace {

// The cast checks nothing, so instance must be a pointer that createInstance returned.
LineSettings* settingsOf(FilterInstance instance) noexcept { return static_cast<LineSettings*>(instance); }

// Static storage keeps the text valid after descriptionLine has returned its address.
const char kDescription[] = "Qel Stripewash";

}  // namespace

// The table's slots are C function pointers; these give them C linkage.
extern "C" {

static FilterInstance createInstance(void) noexcept { return createSettings(); }

static void destroyInstance(FilterInstance instance) noexcept { destroySettings(settingsOf(instance)); }

static int32_t copyInstance(FilterInstance from, FilterInstance to) noexcept {
  return copySettings(settingsOf(from), settingsOf(to));
}

static int32_t loadInstance(FilterInstance instance, const LoadContext* context) noexcept {
  return loadSettings(settingsOf(instance), context);
}

static int32_t saveInstance(FilterInstance instance, const SaveContext* context) noexcept {
  return saveSettings(settingsOf(instance), context);
}

static void processFrame(FilterInstance instance, const PixelAccess* access) noexcept {
  // Both pointers are dereferenced here, so the caller must pass neither as null.
  renderFrame(*settingsOf(instance), *access);
}

static int32_t flags(void) noexcept { return 0; }

static const char* descriptionLine(void) noexcept { return kDescription; }

int32_t activateFilter(int32_t version, LookupService, void* local, void*) noexcept {
  if (version != HOST_INTERFACE_VERSION) return ActivateBadVersion;
  auto* table = static_cast<FilterHandlerTable*>(local);
  table->create = createInstance;
  table->destroy = destroyInstance;
  table->copy = copyInstance;
  table->load = loadInstance;
  table->save = saveInstance;
  table->process = processFrame;
  table->flags = flags;
  table->descriptionLine = descriptionLine;
  return ActivateOk;
}

}  // extern "C"

}  // namespace stripewash
