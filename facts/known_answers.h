// The module's known answers, worked out by hand from its contract: the
// ten-row frames, the 2x6 call order, the settings record's texts and the
// options panel's calls and values. The validator, the tests and the fuzz
// seeds all read them from here. Settings are given as record texts, since
// a host reaches an instance's settings through load and save; a text with
// more than six digits names the exact double it reads as.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <hostkit/host_call.h>
#include <hostkit/planar_image.h>
#include "module_facts.h"

// ---- Frames

// One column wide, red, green and blue equal in every row.
struct KnownColumnFrame {
  const char* name;
  const char* settings;
  std::vector<int> input;
  std::vector<int> expected;
  const char* hint;  // where a module that gets it wrong goes astray
};

const std::vector<KnownColumnFrame>& knownColumnFrames();

// The 2x6 frame under the defaults (red 10 x row + column, green and blue
// 0) and every host call process makes for it, in order.
PlanarImage callOrderFrame();
const std::vector<HostCall>& callOrderCalls();
extern const char* const kCallOrderHint;

// ---- The settings record

// A real as save writes it, in either factor; value is a text that reads as
// the double.
struct KnownRealText {
  const char* name;
  const char* value;
  const char* written;
};

const std::vector<KnownRealText>& knownRealTexts();

// Settings, and the whole text save writes for them (then zero bytes).
struct KnownRecord {
  const char* name;
  const char* settings;
  const char* saved;
};

const std::vector<KnownRecord>& knownRecords();

// A record as a scene may hold it (then zero bytes to byte 63) and the
// fields load sets, in field order as save writes them; a null field keeps
// the value it had before the load.
struct KnownLoad {
  const char* name;
  std::string record;
  const char* fields[5];
};

const std::vector<KnownLoad>& knownLoads();

// ---- The options panel

// The messages, as a panel session lists them.
extern const char* const kDarknessCappedMessage;
extern const char* const kThicknessHalvedMessage;
extern const char* const kNoPanelServiceMessage;

// The panel service's calls for a fresh instance: building and showing the
// panel, then after a cancel, then after an acceptance of what it showed.
const std::vector<std::string>& panelCallsShowingTheDefaults();
const std::vector<std::string>& panelCallsAfterCancel();
const std::vector<std::string>& panelCallsAfterAcceptingTheDefaults();
extern const char* const kPanelCallHint;

// What the panel shows for an instance loaded with settings.
struct KnownShownPanel {
  const char* name;
  const char* settings;
  int32_t thickness, steps, soften;
  double darkness, boost;
};

const std::vector<KnownShownPanel>& knownShownPanels();

// A control's answer, by label; the controls not answered keep what they
// showed. Whole numbers suit the number and choice controls.
struct PanelAnswer {
  const char* label;
  double value;
};

// A fresh instance's panel accepted with these answers: the settings stored
// (exact, since the conversions' last bits matter), the messages in order,
// and a column filtered with the stored settings afterwards, which shows the
// bits that save's six digits do not.
struct KnownAcceptedPanel {
  const char* name;
  std::vector<PanelAnswer> answers;
  const char* softenChoice;  // an item of "Soften Line:", or null
  const char* stored;
  std::vector<std::string> messages;
  std::vector<int> frameInput, frameExpected;  // empty: no frame
  const char* hint;
};

const std::vector<KnownAcceptedPanel>& knownAcceptedPanels();

// ---- What the module promises beyond its documented answers

// Settings the renderer cannot draw as documented, and factors whose
// products leave the 32-bit range: plain rows, skipped blends, limited
// products.
const std::vector<KnownColumnFrame>& promisedColumnFrames();

// A host whose read delivers only `delivered` bytes of kShortReadRecord: the
// rest reads as zero bytes. Fields as in KnownLoad.
inline constexpr const char* kShortReadRecord = "99 2 3 0.5 0.2";

struct KnownShortRead {
  int32_t delivered;
  const char* fields[5];
};

const std::vector<KnownShortRead>& promisedShortReads();
