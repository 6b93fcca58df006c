/* A small module written from the host contract alone, to be broken on
 * purpose: each file of this folder defines one fault and includes this.
 * It keeps the contract's shape (record, servers, eight slots, a 64-byte
 * text record, a band renderer without blends, the options panel with its
 * conversions and rules) and nothing more. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(CREATE_STARTS_A_HELPER) || defined(LOGS_ON_DESCRIPTOR_3)
#include <unistd.h>
#endif

#include <abi/host_services.h>
#include <abi/panel_service.h>

#if defined(_WIN32)
#define EXPORTED __declspec(dllexport)
#else
#define EXPORTED __attribute__((visibility("default")))
#endif

#ifndef SYNC_WORD
/* A file overrides this or any other switch here by defining it before it includes this header,
   because the #ifndef keeps the earlier definition. */
#define SYNC_WORD 0x04121994u
#endif
#ifndef BAND_STOPS_AT_LAST_ROW
#define BAND_STOPS_AT_LAST_ROW 1
#endif
#ifndef ROWS_LEFT_UNWRITTEN
#define ROWS_LEFT_UNWRITTEN 0
#endif
#ifndef SKIPS_BLACK
#define SKIPS_BLACK 0
#endif
#ifndef REFUSES_THIN_BANDS
#define REFUSES_THIN_BANDS 1
#endif
/* The last row a band is drawn on. */
#ifndef LAST_BANDED_ROW
#define LAST_BANDED_ROW INT32_MAX
#endif
/* The row a pixel is stored in, as the counter holds it. */
#ifndef ROW_INDEX
#define ROW_INDEX(y) (y)
#endif
/* How often each pixel is stored: more than once makes the renderer slow
 * in step with the host. */
#ifndef STORES_PER_PIXEL
#define STORES_PER_PIXEL 1
#endif
/* The panel's conversions and its halving of the step. */
#ifndef SHOWN_DARKNESS
#define SHOWN_DARKNESS(f) (100.0 - (f)*100.0)
#endif
#ifndef STORED_DARKNESS
/* Multiplying by 0.01 and dividing by 100 can differ in the last bit, and storeRow's truncation
   turns that into a whole level: at darkness 30 a value of 90 gives 63 this way and 62 by
   division. */
#define STORED_DARKNESS(d) ((100.0 - (d)) * 0.01)
#endif
#ifndef SHOWN_BOOST
#define SHOWN_BOOST(f) ((f)*100.0)
#endif
#ifndef STORED_BOOST
#define STORED_BOOST(b) ((b)*0.01)
#endif
/* Whether openPanel's result means the user accepted. */
#ifndef ACCEPTED
#define ACCEPTED(result) ((result) != 0)
#endif
/* What the panel returns when the service loses a control. */
#ifndef LOST_CONTROL_RESULT
#define LOST_CONTROL_RESULT ActivateBadService
#endif
/* The filter table slot left empty, if any (0 create ... 7 descriptionLine). */
#ifndef EMPTY_SLOT
#define EMPTY_SLOT -1
#endif
#ifndef HALF_STEP
/* Integer division rounds toward zero: 5 gives 2 and -3 gives -1. */
#define HALF_STEP(step) ((step) / 2)
#endif

/* The unused members hold places in the layout, so that the two callbacks stay at the offsets the
   host fills. */
typedef struct {
  int32_t width, height;
  uint32_t unused[6];
  const uint8_t* (*fetchLine)(int32_t channel, int32_t y);
  uint32_t unused2;
  void (*storePixel)(int32_t x, int32_t y, const uint8_t* rgb);
} Access;

typedef struct {
  uint32_t unused;
  void* data;
  int32_t (*transfer)(void* data, char* buffer, int32_t length); /* read or write */
} StorageContext;

/* It holds no pointers, so copy can duplicate it byte for byte. The member order is that of the
   saved text; the panel lists thickness first. */
typedef struct {
  int32_t step, mode, thickness;
  double dark, boost;
} Settings;

static void* create(void) {
#ifdef CREATE_STARTS_A_HELPER
  static int started = 0;
  /* The counter lets only the first call fork. The child leaves through _exit, which skips the
     exit handlers and stdio buffers it shares with its parent. */
  if (!started++ && fork() == 0) {
    sleep(30);
    _exit(0);
  }
#endif
#ifdef CREATE_TAKES_BYTES
  char* taken = malloc(CREATE_TAKES_BYTES);
  /* Filling the block makes its pages count as used memory; malloc alone may only reserve
     addresses. */
  if (taken != NULL) memset(taken, 1, CREATE_TAKES_BYTES);
#endif
  Settings* s = malloc(sizeof *s);
  /* Saved as text, these defaults read "4 3 1 0.75 0". */
  if (s != NULL) *s = (Settings){4, 3, 1, 0.75, 0.0};
  return s;
}

static void destroy(void* instance) {
#ifdef DESTROY_NULL_CRASHES
  *(volatile int32_t*)instance = 0;
#endif
#ifndef DESTROY_FREES_NOTHING
  free(instance);
#endif
}

static int32_t copy(void* from, void* to) {
  memmove(to, from, sizeof(Settings));
  return 0;
}

static int32_t load(void* instance, const StorageContext* context) {
  /* The 65th byte is never handed to transfer, so the text ends in a zero for sscanf even when all
     64 bytes are filled. */
  char buffer[65] = {0};
  context->transfer(context->data, buffer, 64);
  Settings* s = instance;
  /* Scanning stops at the first field that does not match, and the remaining settings keep the
     values they had. */
  sscanf(buffer, "%d %d %d %lf %lf", &s->step, &s->mode, &s->thickness, &s->dark, &s->boost);
  return 0;
}

static int32_t save(void* instance, const StorageContext* context) {
  /* The whole buffer goes out, so zeroing it pads the record: the 12 characters of "4 3 1 0.75 0"
     are followed by 52 zero bytes. */
  char buffer[64] = {0};
  const Settings* s = instance;
  snprintf(buffer, sizeof buffer, "%d %d %d %g %g", s->step, s->mode, s->thickness, s->dark, s->boost);
  context->transfer(context->data, buffer, 64);
  return 0;
}

static int clamp(double v) { return v < 0 ? 0 : v > 255 ? 255 : (int)v; }

static void storeRow(const Access* a, int32_t y, double factor, double boost) {
  if (ROWS_LEFT_UNWRITTEN > 0 && y >= a->height - ROWS_LEFT_UNWRITTEN) return;
  /* The three line pointers are in use together, so a fetchLine call must leave the lines fetched
     before it readable. */
  const uint8_t* r = a->fetchLine(32, y);
  const uint8_t* g = a->fetchLine(33, y);
  const uint8_t* b = a->fetchLine(34, y);
  for (int32_t x = 0; x < a->width; ++x) {
    /* The darkened value is cut to an integer before the boost is taken from it, and the boost is
       cut again: 90 at factor 0.75 gives 67, and a boost of 0.5 adds 33, making 100, where a
       single rounding would give 101. */
    const int v[3] = {(int)(r[x] * factor), (int)(g[x] * factor), (int)(b[x] * factor)};
    const uint8_t rgb[3] = {clamp(v[0] + (int)(v[0] * boost)), clamp(v[1] + (int)(v[1] * boost)),
                            clamp(v[2] + (int)(v[2] * boost))};
    if (SKIPS_BLACK && rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0) continue;
    for (int store = 0; store < STORES_PER_PIXEL; ++store) a->storePixel(x, ROW_INDEX(y), rgb);
  }
}

static void process(void* instance, const Access* a) {
  const Settings* s = instance;
#ifdef CRASHES_ON_WIDE_FRAMES
  if (a->width > 65535) *(volatile int32_t*)NULL = 0;
#endif
#ifdef LOGS_ON_DESCRIPTOR_3
  dprintf(3, "filtering a %dx%d frame\n", a->width, a->height);
#endif
#ifdef PRINTS_ON_STDOUT
  printf("filtering a %dx%d frame\n", a->width, a->height);
#endif
  /* A step below 1 has to be caught here, since the loop below takes y modulo step. Such frames
     are still stored in full, boosted but without bands. */
  if (s->step < 1 || (REFUSES_THIN_BANDS && s->thickness < 1)) {
    for (int32_t y = 0; y < a->height; ++y) storeRow(a, y, 1.0, s->boost);
    return;
  }
  /* The header does not advance y; each branch does. With step 4 and thickness 1, rows 0, 4 and 8
     are darkened. The row test is not repeated inside a band, so step 4 and thickness 6 darken
     rows 0 to 5 and start again at 8. */
  for (int32_t y = 0; y < a->height;) {
    if (y % s->step != 0) {
      storeRow(a, y++, 1.0, s->boost);
      continue;
    }
    /* The 1ll below widens the sum to 64 bits, because the default INT32_MAX plus 1 would overflow
       an int32_t. */
    for (int32_t done = 0; done < s->thickness && (!BAND_STOPS_AT_LAST_ROW || y < a->height); ++done, ++y)
      storeRow(a, y, y < LAST_BANDED_ROW + 1ll ? s->dark : 1.0, s->boost);
  }
}

static int32_t flags(void) { return 0; }

#ifdef LONG_DESCRIPTION
/* A million bytes, terminal controls among them. */
static const char* description(void) {
  static char text[1000001];
  /* The first byte is zero only before the first call, so the text is built once. The array's last
     byte is never written and ends the string. */
  if (text[0] == 0)
    for (int i = 0; i < 1000000; i += 8) memcpy(text + i, "\x1b[2J\x1b]0;", 8);
  return text;
}
#else
static const char* description(void) { return "Qel Stripewash"; }
#endif

static int32_t activateFilter(int32_t version, void* lookup, void* local, void* data) {
  (void)lookup, (void)data;
  /* Any other version is refused before the table is touched. */
  if (version != 2) return 1;
  void** table = local;
  table[0] = (void*)create;
  table[1] = (void*)destroy;
  table[2] = (void*)copy;
#ifdef SWAP_LOAD_SAVE
  table[3] = (void*)save;
  table[4] = (void*)load;
#else
  table[3] = (void*)load;
  table[4] = (void*)save;
#endif
  table[5] = (void*)process;
  table[6] = (void*)flags;
  table[7] = (void*)description;
  /* This must follow the assignments above, or they would fill the slot again. */
  if (EMPTY_SLOT >= 0) table[EMPTY_SLOT] = NULL;
  return 0;
}

/* The position in this list is the mode's value, so the default 3 shows "Both"; the null ends the
   list. */
static const char* const softenItems[] = {"(None)", "Above", "Below", "Both", NULL};
static const char* const labels[5] = {"Line Thickness:", "Line Steps:", "Soften Line:", "Darkness of lines %:",
                                      "Boost brightness  %:"};

static int32_t activatePanel(int32_t version, LookupService lookup, void* local, void* data) {
  (void)version, (void)data;
  Settings* s = local;
  /* Messages are looked up first because they are needed to report a missing panel service. */
  const MessageService* messages = lookup("Info Messages", 0);
  if (messages == NULL) return ActivateBadService;
  const PanelService* service = lookup("LWPanelServices", 0);
  if (service == NULL) {
    messages->showError("Unable to activate globalLWPanelServices", "   Please add plugin lwpanels.p");
    return ActivateBadService;
  }
#ifdef PANEL_CRASHES
  /* No panel, or a thickness too wide to show: the panel code falls over. */
  if (s->thickness > 1000) *(volatile int*)NULL = 0;
#endif
  PanelHandle panel = service->createPanel("Qel Stripewash Filter", 0);
#ifdef PANEL_CRASHES
  if (panel == NULL) *(volatile int*)NULL = 0;
#endif
  if (panel == NULL) return ActivateBadService;
  for (int i = 0; i < 5; ++i) {
    ControlDescriptor descriptor = {i < 2 ? DescNum : i == 2 ? DescChoice : DescFloat, i == 2 ? softenItems : NULL, 0};
    service->addControl(panel, i < 2 ? CONTROL_NUMBER : i == 2 ? CONTROL_CHOICE : CONTROL_REAL, &descriptor, labels[i]);
  }
  /* From here to the end, indexes 0 to 4 follow the order of labels: three integers, then two
     reals. */
  int32_t whole[3] = {s->thickness, s->step, s->mode};
  double real[2] = {SHOWN_DARKNESS(s->dark), SHOWN_BOOST(s->boost)};
  PanelValue wholeValue = {ValueInteger}, realValue = {ValueReal};
  PanelControl* control = NULL;
  for (int i = 0; i < 5; ++i) {
    /* Passing null asks for the first control. A null left in control after the loop marks a lost
       one, which keeps the panel from opening and decides the result at the end. */
    if ((control = service->nextControl(panel, control)) == NULL) break;
    wholeValue.intValue = i < 3 ? whole[i] : 0;
    realValue.realValue = i < 3 ? 0.0 : real[i - 3];
    control->setValue(control, AttrValue, i < 3 ? &wholeValue : &realValue);
  }
  if (control != NULL && ACCEPTED(service->openPanel(panel, PANEL_OPEN_FLAGS))) {
    control = NULL;
    for (int i = 0; i < 5; ++i) {
      if ((control = service->nextControl(panel, control)) == NULL) break;
      control->getValue(control, AttrValue, i < 3 ? &wholeValue : &realValue);
      if (i < 3) whole[i] = wholeValue.intValue;
      else real[i - 3] = realValue.realValue;
    }
    /* The settings change only once all five values have been read; a cancelled or incomplete
       panel leaves them as they were. */
    if (control != NULL) {
      /* Capping comes before the conversion: 120 would otherwise be stored as a factor of about
         -0.2. */
      if (real[0] > 100.0) {
        real[0] = 100.0;
        messages->showInfo("Darken Amount can only", "be a maximum of 100%");
      }
      Settings accepted = {whole[1], whole[2], whole[0], STORED_DARKNESS(real[0]), STORED_BOOST(real[1])};
      /* Step 6 with thickness 6 becomes 3. Step 1 with thickness 1 becomes 0, which process then
         draws without bands. */
      if (accepted.thickness >= accepted.step) {
        accepted.thickness = HALF_STEP(accepted.step);
        messages->showWarning("Thickness exceeded or equalled step size.", "Thickness Value adjusted to half step size.");
      }
      *s = accepted;
    }
  }
  /* Every path after a successful createPanel comes through here, so the panel is released once.
     The control is afterwards only compared with null, not used. */
  service->destroyPanel(panel);
  return control == NULL ? LOST_CONTROL_RESULT : ActivateOk;
}

static int32_t startup(void) { return 4; }

static void shutdown(void) {}

/* The entry that ends the server list: all null, unless a fault puts
 * another there. */
#ifndef SERVER_LIST_END
#define SERVER_LIST_END {NULL, NULL, NULL}
#endif
/* Where the record says the server list is. */
#ifndef SERVER_LIST
#define SERVER_LIST servers
#endif

/* Both entries carry the same server name; the class name tells the filter from its panel. */
static const struct {
  const char* className;
  const char* serverName;
  void* activate;
} servers[] = {
    {"ImageFilterHandler", "Qel_Stripewash", (void*)activateFilter},
    {"ImageFilterInterface", "Qel_Stripewash", (void*)activatePanel},
    SERVER_LIST_END,
};

/* Everything above is static, so this record is the one symbol the header itself exports. */
EXPORTED const struct {
  uint32_t sync, version, machine;
  void* startup;
  void* shutdown;
  const void* servers;
} _mod_descrip = {SYNC_WORD, 2, 0x300, (void*)startup, (void*)shutdown, SERVER_LIST};
