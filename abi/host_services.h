/* The host's global services as the module reaches them: the lookup that
 * every activation receives, the activation signature and its result codes,
 * and the message service. */
#ifndef STRIPEWASH_ABI_HOST_SERVICES_H
#define STRIPEWASH_ABI_HOST_SERVICES_H

#include <stdint.h>

#include "abi_check.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The only host interface version the module speaks. */
#define HOST_INTERFACE_VERSION 2

/* Activation results, returned by both servers' activate. */
enum {
  ActivateOk = 0,          /* activated */
  ActivateBadVersion = 1,  /* host interface version not supported; nothing touched */
  ActivateBadService = 2   /* a global service the server needs is missing */
};

/* Mode word passed with every lookup. */
#define LOOKUP_MODE_DEFAULT 0

/* Names of the services the module looks up. */
#define SERVICE_MESSAGES "Info Messages"
#define SERVICE_PANELS "LWPanelServices"

/* Host: returns the named service's operation table, or null when the host
 * has no such service. The table is owned by the host, never freed here. */
typedef void* (*LookupService)(const char* name, int32_t mode);

/* Module: activation of one server. The host passes its interface version,
 * its lookup, the server's local argument (the filter's operation table, or
 * the instance the panel edits) and a server-data word that no server reads.
 * Returns one of the Activate* codes. */
typedef int32_t (*ActivateServer)(int32_t version, LookupService lookup, void* local,
                                  void* serverData);

/* "Info Messages": each operation shows a two-line message to the user; the
 * texts belong to the caller and are read during the call only. */
typedef struct MessageService {
  void (*showInfo)(const char* firstLine, const char* secondLine);    /* informational */
  void (*showError)(const char* firstLine, const char* secondLine);   /* an error */
  void (*showWarning)(const char* firstLine, const char* secondLine); /* a warning */
} MessageService;

ABI_FIELD(MessageService, showInfo, 0, 0);
ABI_FIELD(MessageService, showError, 4, 8);
ABI_FIELD(MessageService, showWarning, 8, 16);

#ifdef __cplusplus
}
#endif

#endif
