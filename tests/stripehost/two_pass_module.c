/* A module that keeps to the contract but not to the usual order: it
 * stores every row black from top to bottom, then every row again as its
 * input. A host that writes rows out as the module moves past them must
 * write the second pass's, the input unchanged. */
#include <stddef.h>
#include <string.h>

#include <abi/filter_table.h>
#include <abi/module_record.h>

static int32_t startup(void) { return MODULE_STARTUP_RESULT; }
static void shutdown(void) {}

static FilterInstance create(void) { static int instance; return &instance; }
static void destroy(FilterInstance instance) { (void)instance; }
static int32_t copy(FilterInstance from, FilterInstance to) { (void)from; (void)to; return 0; }
static int32_t load(FilterInstance instance, const LoadContext* context) { (void)instance; (void)context; return 0; }
static int32_t save(FilterInstance instance, const SaveContext* context) { (void)instance; (void)context; return 0; }

static void process(FilterInstance instance, const PixelAccess* access) {
  (void)instance;
  static const uint8_t black[3] = {0, 0, 0};
  for (int32_t y = 0; y < access->height; ++y)
    for (int32_t x = 0; x < access->width; ++x) access->storePixel(x, y, black);
  for (int32_t y = 0; y < access->height; ++y) {
    const uint8_t* red = access->fetchLine(ChannelRed, y);
    const uint8_t* green = access->fetchLine(ChannelGreen, y);
    const uint8_t* blue = access->fetchLine(ChannelBlue, y);
    for (int32_t x = 0; x < access->width; ++x) {
      const uint8_t rgb[3] = {red[x], green[x], blue[x]};
      access->storePixel(x, y, rgb);
    }
  }
}

static int32_t flags(void) { return 0; }
static const char* descriptionLine(void) { return "two passes"; }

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
  return ActivateOk;
}

static const ServerEntry servers[] = {{CLASS_IMAGE_FILTER, "Qel_Stripewash", activate}, {NULL, NULL, NULL}};

__attribute__((visibility("default"))) const ModuleRecord _mod_descrip = {
    MODULE_SYNC, MODULE_VERSION, MODULE_MACHINE, startup, shutdown, servers};
