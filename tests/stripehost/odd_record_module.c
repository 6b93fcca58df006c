/* A module file that is off in one respect, chosen at build time, for the
 * host's refusal messages: a fixed word of its record, or an operation its
 * filter server leaves out of the table. */
#include <stddef.h>

#include <abi/filter_table.h>
#include <abi/module_record.h>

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

static FilterInstance create(void) { static int instance; return &instance; }
static void destroy(FilterInstance instance) { (void)instance; }
static int32_t copy(FilterInstance from, FilterInstance to) { (void)from; (void)to; return 0; }
static int32_t load(FilterInstance instance, const LoadContext* context) { (void)instance; (void)context; return 0; }
static int32_t save(FilterInstance instance, const SaveContext* context) { (void)instance; (void)context; return 0; }
static void process(FilterInstance instance, const PixelAccess* access) { (void)instance; (void)access; }
static int32_t flags(void) { return 0; }
static const char* descriptionLine(void) { return "odd"; }

static int32_t activate(int32_t version, LookupService lookup, void* local, void* serverData) {
  (void)version; (void)lookup; (void)serverData;
  FilterHandlerTable* table = (FilterHandlerTable*)local;
  table->create = create;
  table->destroy = destroy;
  table->copy = copy;
  table->load = load;
  table->save = save;
  table->process = process;
  table->flags = flags;
  table->descriptionLine = descriptionLine;
#ifdef ODD_NO_DESTROY
  table->destroy = NULL;
#endif
  return ActivateOk;
}

static const ServerEntry servers[] = {{CLASS_IMAGE_FILTER, "Qel_Stripewash", activate}, {NULL, NULL, NULL}};

__attribute__((visibility("default"))) const ModuleRecord _mod_descrip = {
    ODD_SYNC, ODD_VERSION, ODD_MACHINE, startup, shutdown, servers};
