/* Scene storage: the contexts through which load and save exchange one
 * settings record with the scene file. */
#ifndef STRIPEWASH_ABI_SCENE_STORAGE_H
#define STRIPEWASH_ABI_SCENE_STORAGE_H

#include <stdint.h>

#include "abi_check.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Size of the settings record exchanged in one read or write. */
#define SETTINGS_RECORD_BYTES 64

/* Host: fills up to `length` bytes of buffer from the scene; expected to
 * deliver all of them. The result is ignored. */
typedef int32_t (*ReadRecord)(void* privateData, char* buffer, int32_t length);

/* Host: takes `length` bytes of buffer into the scene during the call. The
 * result is ignored. */
typedef int32_t (*WriteRecord)(void* privateData, const char* buffer, int32_t length);

/* Passed to load. */
typedef struct LoadContext {
  uint32_t hostWord;  /* host's own, never read by the module */
  void* privateData;  /* host's, handed back to read unchanged */
  ReadRecord read;    /* called once per load */
} LoadContext;

/* Passed to save. */
typedef struct SaveContext {
  uint32_t hostWord;  /* host's own, never read by the module */
  void* privateData;  /* host's, handed back to write unchanged */
  WriteRecord write;  /* called once per save */
} SaveContext;

ABI_FIELD(LoadContext, hostWord, 0, 0);
ABI_FIELD(LoadContext, privateData, 4, 8);
ABI_FIELD(LoadContext, read, 8, 16);
ABI_FIELD(SaveContext, hostWord, 0, 0);
ABI_FIELD(SaveContext, privateData, 4, 8);
ABI_FIELD(SaveContext, write, 8, 16);

#ifdef __cplusplus
}
#endif

#endif
