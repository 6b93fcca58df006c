/* The filter server's operation table, filled by its activation. */
#ifndef STRIPEWASH_ABI_FILTER_TABLE_H
#define STRIPEWASH_ABI_FILTER_TABLE_H

#include <stdint.h>

#include "abi_check.h"
#include "pixel_access.h"
#include "scene_storage.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One use of the filter in a scene: opaque to the host, made by create and
 * ended by destroy. */
typedef void* FilterInstance;

/* The eight slots activation writes; a host's table may be longer, and the
 * module writes nothing past them. process keeps all its state in the call,
 * so it may run at the same time on separate instances (one frame each);
 * every other operation on an instance runs while nothing else uses that
 * instance. The panel server's activations never overlap: its value records
 * are module-wide. */
typedef struct FilterHandlerTable {
  FilterInstance (*create)(void);                          /* new instance with default settings, null when out of memory */
  void (*destroy)(FilterInstance instance);                /* releases it; null is ignored */
  int32_t (*copy)(FilterInstance from, FilterInstance to); /* every setting of from into to; returns 0 */
  int32_t (*load)(FilterInstance instance, const LoadContext* context); /* settings from one record; returns 0 */
  int32_t (*save)(FilterInstance instance, const SaveContext* context); /* settings as one record; returns 0 */
  void (*process)(FilterInstance instance, const PixelAccess* access);  /* filters one frame */
  int32_t (*flags)(void);                                  /* returns 0: no flag set */
  const char* (*descriptionLine)(void);                    /* constant text owned by the module */
} FilterHandlerTable;

/* Number of slots activation fills. */
#define FILTER_TABLE_SLOTS 8

ABI_FIELD(FilterHandlerTable, create, 0, 0);
ABI_FIELD(FilterHandlerTable, destroy, 4, 8);
ABI_FIELD(FilterHandlerTable, copy, 8, 16);
ABI_FIELD(FilterHandlerTable, load, 12, 24);
ABI_FIELD(FilterHandlerTable, save, 16, 32);
ABI_FIELD(FilterHandlerTable, process, 20, 40);
ABI_FIELD(FilterHandlerTable, flags, 24, 48);
ABI_FIELD(FilterHandlerTable, descriptionLine, 28, 56);
ABI_SIZE(FilterHandlerTable, 32, 64);

#ifdef __cplusplus
}
#endif

#endif
