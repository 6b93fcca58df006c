/* The host's panel service, "LWPanelServices", as the options panel uses it.
 * All records belong to the service; the module only calls through them. */
#ifndef STRIPEWASH_ABI_PANEL_SERVICE_H
#define STRIPEWASH_ABI_PANEL_SERVICE_H

#include <stdint.h>

#include "abi_check.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque panel made by createPanel. */
typedef void* PanelHandle;

/* Value type codes of PanelValue. */
enum { ValueInteger = 2, ValueReal = 3 };

/* Descriptor type codes of ControlDescriptor. */
enum { DescNum = 2, DescFloat = 3, DescChoice = 9 };

/* Attribute code of getValue and setValue: the control's value. */
enum { AttrValue = 4 };

/* Flag word the panel is opened with; its bits are the service's. */
#define PANEL_OPEN_FLAGS 3

/* Second word of createPanel; its meaning is the service's. */
#define PANEL_CREATE_RESERVED 0

/* Control type names. */
#define CONTROL_NUMBER "NumControl"
#define CONTROL_CHOICE "ChoiceControl"
#define CONTROL_REAL "FloatControl"

/* A value passed to getValue and setValue. The service reads it during
 * setValue and fills it during getValue; it never keeps the address. */
typedef struct PanelValue {
  int32_t type;           /* ValueInteger or ValueReal; never changed by the module */
  int32_t intValue;       /* the value when type is ValueInteger */
  double realValue;       /* the value when type is ValueReal */
  uint32_t hostWords[6];  /* service's own, never read or written by the module */
} PanelValue;

/* A control as nextControl returns it; owned by the service. */
typedef struct PanelControl {
  void* hostData;  /* service's own, never read by the module */
  int32_t (*getValue)(struct PanelControl* control, int32_t attribute, PanelValue* value); /* control's value into value */
  int32_t (*setValue)(struct PanelControl* control, int32_t attribute, PanelValue* value); /* control's value from value */
} PanelControl;

/* Passed to addControl; the service takes what it needs during the call,
 * since the module rewrites it for the next control. */
typedef struct ControlDescriptor {
  int32_t type;               /* DescNum, DescFloat or DescChoice */
  const char* const* items;   /* DescChoice: texts ended by a null pointer, valid until the panel is destroyed */
  int32_t choiceFlag;         /* DescChoice: flag word, 0 */
} ControlDescriptor;

/* The service's table; entries 4 to 8 are never called by the module. */
typedef struct PanelService {
  PanelHandle (*createPanel)(const char* title, int32_t reserved); /* new empty panel, or null; title stays the module's */
  void (*destroyPanel)(PanelHandle panel);                      /* releases the panel and its controls */
  int32_t (*openPanel)(PanelHandle panel, int32_t flags);       /* modal; non-zero when accepted */
  void* hostEntries[5];                                          /* service's own, never called by the module */
  PanelControl* (*addControl)(PanelHandle panel, const char* typeName, ControlDescriptor* descriptor,
                              const char* label);               /* appends a control */
  PanelControl* (*nextControl)(PanelHandle panel, PanelControl* control); /* first control for null, else the one after */
} PanelService;

ABI_FIELD(PanelValue, type, 0, 0);
ABI_FIELD(PanelValue, intValue, 4, 4);
ABI_FIELD(PanelValue, realValue, 8, 8);
ABI_SIZE(PanelValue, 40, 40);
ABI_FIELD(PanelControl, getValue, 4, 8);
ABI_FIELD(PanelControl, setValue, 8, 16);
ABI_FIELD(ControlDescriptor, type, 0, 0);
ABI_FIELD(ControlDescriptor, items, 4, 8);
ABI_FIELD(ControlDescriptor, choiceFlag, 8, 16);
ABI_SIZE(ControlDescriptor, 12, 24);
ABI_FIELD(PanelService, createPanel, 0, 0);
ABI_FIELD(PanelService, destroyPanel, 4, 8);
ABI_FIELD(PanelService, openPanel, 8, 16);
ABI_FIELD(PanelService, addControl, 32, 64);
ABI_FIELD(PanelService, nextControl, 36, 72);

#ifdef __cplusplus
}
#endif

#endif
