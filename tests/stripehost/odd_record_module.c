/* A module file whose record is off in one fixed word, chosen at build
 * time, for the host's refusal messages. */
#include "../../host/module_record.h"

#ifndef ODD_SYNC
#define ODD_SYNC MODULE_SYNC
#endif
#ifndef ODD_VERSION
#define ODD_VERSION MODULE_VERSION
#endif
#ifndef ODD_MACHINE
#define ODD_MACHINE MODULE_MACHINE
#endif

static int32_t startup(void) { return MODULE_STARTUP_RESULT; }
static void shutdown(void) {}
static const ServerEntry servers[] = {{0, 0, 0}};

__attribute__((visibility("default"))) const ModuleRecord _mod_descrip = {
    ODD_SYNC, ODD_VERSION, ODD_MACHINE, startup, shutdown, servers};
