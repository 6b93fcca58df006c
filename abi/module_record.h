/* The record a module file exports as `_mod_descrip`, and its server list.
 * The host reads both; the module never changes them. */
#ifndef STRIPEWASH_ABI_MODULE_RECORD_H
#define STRIPEWASH_ABI_MODULE_RECORD_H

#include <stdint.h>

#include "abi_check.h"
#include "host_services.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Name of the one exported symbol. */
#define MODULE_RECORD_SYMBOL "_mod_descrip"

/* The record's three fixed words. */
#define MODULE_SYNC 0x04121994u
#define MODULE_VERSION 2u
#define MODULE_MACHINE 0x300u

/* What moduleStartup returns. */
#define MODULE_STARTUP_RESULT 4

/* Server classes. */
#define CLASS_IMAGE_FILTER "ImageFilterHandler"
#define CLASS_IMAGE_FILTER_PANEL "ImageFilterInterface"

/* One server; a list ends with an entry whose three words are null. */
typedef struct ServerEntry {
  const char* className;    /* host class, NUL-terminated */
  const char* serverName;   /* server name, NUL-terminated */
  ActivateServer activate;  /* the server's activation */
} ServerEntry;

typedef struct ModuleRecord {
  uint32_t sync;                /* MODULE_SYNC */
  uint32_t version;             /* MODULE_VERSION */
  uint32_t machine;             /* MODULE_MACHINE */
  int32_t (*startup)(void);     /* host: once after loading; returns MODULE_STARTUP_RESULT */
  void (*shutdown)(void);       /* host: before unloading */
  const ServerEntry* servers;   /* the server list */
} ModuleRecord;

ABI_FIELD(ServerEntry, className, 0, 0);
ABI_FIELD(ServerEntry, serverName, 4, 8);
ABI_FIELD(ServerEntry, activate, 8, 16);
ABI_SIZE(ServerEntry, 12, 24);
ABI_FIELD(ModuleRecord, sync, 0, 0);
ABI_FIELD(ModuleRecord, version, 4, 4);
ABI_FIELD(ModuleRecord, machine, 8, 8);
ABI_FIELD(ModuleRecord, startup, 12, 16);
ABI_FIELD(ModuleRecord, shutdown, 16, 24);
ABI_FIELD(ModuleRecord, servers, 20, 32);
ABI_SIZE(ModuleRecord, 24, 40);

#ifdef __cplusplus
}
#endif

#endif
