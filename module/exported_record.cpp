// The one symbol the module file exports, and the server list it points to.
#include <abi/module_record.h>

#include <panel/options_panel.h>
#include "activate_filter.h"

#if defined(_WIN32)
#define MODULE_EXPORT __declspec(dllexport)
#else
#define MODULE_EXPORT __attribute__((visibility("default")))
#endif

namespace {

const char kServerName[] = "Qel_Stripewash";

}  // namespace

extern "C" {

static int32_t moduleStartup(void) noexcept { return MODULE_STARTUP_RESULT; }

static void moduleShutdown(void) noexcept {}

static const ServerEntry kServers[] = {
    {CLASS_IMAGE_FILTER, kServerName, stripewash::activateFilter},
    {CLASS_IMAGE_FILTER_PANEL, kServerName, stripewash::activatePanel},
    {nullptr, nullptr, nullptr},
};

MODULE_EXPORT extern const ModuleRecord _mod_descrip;
const ModuleRecord _mod_descrip = {
    MODULE_SYNC, MODULE_VERSION, MODULE_MACHINE, moduleStartup, moduleShutdown, kServers,
};

}  // extern "C"
