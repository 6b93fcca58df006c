// The options panel server: missing services, cancel, accept, and a panel
// service that fails it.
#include <facts/module_facts.h>

#include "catalogue.h"
#include "panel_session.h"
#include "settings_record.h"

namespace {

// Written the way save writes it, since configure fails the case when the saved text differs. The
// tables in accept show which field is which: the first is the steps, the third the thickness, the
// fourth 1 minus darkness/100.
const char* const kBefore = "6 1 2 0.5 0.25";

// Compares through save, so a change counts only if it reaches the text before the record's first
// zero byte.
void expectUntouched(const FilterApi& api, FilterInstance instance) {
  expectEqual("the instance, saved", std::string(kBefore), savedText(api, instance),
              "the instance changes only when the user accepts the panel");
}

// Each case withholds services through PanelSetup and then checks result, lookups, messages and
// panels shown, so a module that returns the right code but asks in another order still fails.
void missingServices(CheckContext& context) {
  const FilterApi& api = context.filter();
  struct Case {
    const char* what;
    PanelSetup setup;
    std::vector<std::string> lookups;
    std::vector<std::string> messages;
  };
  // The third case expects a single lookup: with "Info Messages" missing the module stops there,
  // so the absence of "LWPanelServices" goes unnoticed. Only the second case can show an error,
  // because there the message service exists.
  const Case cases[] = {
      {"without \"Info Messages\"", {false, true, {}}, {"Info Messages/0"}, {}},
      {"without \"LWPanelServices\"", {true, false, {}}, {"Info Messages/0", "LWPanelServices/0"},
       {kNoPanelServiceMessage}},
      {"without either service", {false, false, {}}, {"Info Messages/0"}, {}},
  };
  for (const Case& c : cases)
    context.run(std::string("a panel activation ") + c.what, [&] {
      ScopedInstance instance(api);
      configure(api, instance.get(), kBefore);
      ScriptedPanel panel;
      // The script answers 3 where kBefore has thickness 2, so a module that applied panel values
      // without a panel would show up in the saved text.
      panel.set(kPanelLabels[kThicknessControl], int32_t{3});
      const PanelSession session = runPanel(context, instance.get(), panel, c.setup);
      expectEqual("result", int32_t{ActivateBadService}, session.result,
                  "a missing service gives ActivateBadService (2)");
      if (session.lookups != c.lookups)
        failCheck("lookups", shownList(c.lookups), shownList(session.lookups),
                  "look up \"Info Messages\" first, then \"LWPanelServices\", each with mode 0; stop at the first "
                  "missing one");
      if (session.messages != c.messages)
        failCheck("messages", shownList(c.messages), shownList(session.messages),
                  "without a message service show nothing; without the panel service show the error and return");
      expectEqual("panels shown", 0, panel.presentations(), "no panel without both services");
      expectUntouched(api, instance.get());
    });
}

// Cancelling still counts as a successful activation; what must not happen is a message, a
// leftover panel or a change to the instance.
void cancel(CheckContext& context) {
  const FilterApi& api = context.filter();
  context.run("a cancelled panel", [&] {
    ScopedInstance instance(api);
    configure(api, instance.get(), kBefore);
    ScriptedPanel panel;
    // Every value would show if it were used: steps 9 against 6, thickness 1 against 2, and
    // darkness 150, which fires the darkness message in accept. A module that applies its rules
    // before looking at openPanel's result therefore fails the message test below.
    panel.set(kPanelLabels[kThicknessControl], int32_t{1})
        .set(kPanelLabels[kStepsControl], int32_t{9})
        .set(kPanelLabels[kDarknessControl], 150.0)
        .cancel();
    const PanelSession session = runPanel(context, instance.get(), panel);
    expectEqual("result", int32_t{ActivateOk}, session.result,
                "a panel that was shown gives ActivateOk, accepted or not");
    expectEqual("panels shown", 1, panel.presentations(), "open the panel once");
    if (!session.messages.empty()) failCheck("messages", "none", shownList(session.messages), "cancelling shows nothing");
    expectEqual("panels left", 0, session.livePanels, "destroy the panel before returning");
    expectUntouched(api, instance.get());
  });
}

// Runs the whole path of an accepted panel: scripted values, the two rules, their messages, then
// the write-back as save shows it.
void accept(CheckContext& context) {
  const FilterApi& api = context.filter();
  struct Case {
    const char* what;
    int32_t thickness, steps;
    double darkness;
    std::vector<std::string> messages;
    const char* saved;
    int32_t openResult;  // what openPanel returns for the acceptance: any non-zero value accepts
  };
  // In the first case steps 6 and thickness 2 go in as they are and darkness 40 becomes 1 - 0.4 =
  // 0.6. In the second, darkness 150 is capped to 100 and gives 0, and thickness 6 with 4 steps
  // comes down to 2, half the steps. The last two repeat the first with other non-zero results, so
  // a test for exactly 1 or for a positive value fails.
  const Case cases[] = {
      {"accepted within the rules", 2, 6, 40.0, {}, "6 3 2 0.6 0", 1},
      {"accepted with both rules firing", 6, 4, 150.0, {kDarknessCappedMessage, kThicknessHalvedMessage},
       "4 3 2 0 0", 1},
      {"accepted, openPanel returning 2", 2, 6, 40.0, {}, "6 3 2 0.6 0", 2},
      {"accepted, openPanel returning -1", 2, 6, 40.0, {}, "6 3 2 0.6 0", -1},
  };
  for (const Case& c : cases)
    context.run(std::string("a panel ") + c.what, [&] {
      // Not configured on purpose of the expected texts: the second field, 3, and the fifth, 0,
      // have no value in the script and come from the fresh instance.
      ScopedInstance instance(api);
      ScriptedPanel panel;
      panel.set(kPanelLabels[kThicknessControl], c.thickness)
          .set(kPanelLabels[kStepsControl], c.steps)
          .set(kPanelLabels[kDarknessControl], c.darkness);
      PanelSetup setup;
      // The acceptance result travels with the faults, though no fault is set here.
      setup.faults.acceptedResult = c.openResult;
      const PanelSession session = runPanel(context, instance.get(), panel, setup);
      expectEqual("result", int32_t{ActivateOk}, session.result, "a panel that was shown gives ActivateOk");
      // Comparing whole lists checks order and number at once, so a message shown twice fails too.
      if (session.messages != c.messages)
        failCheck("messages", shownList(c.messages), shownList(session.messages),
                  "the darkness message comes first, then the thickness warning, each only when its rule fires");
      expectEqual("panels left", 0, session.livePanels, "destroy the panel before returning");
      expectEqual("the instance, saved", std::string(c.saved), savedText(api, instance.get()),
                  "write the values back when the user accepts (openPanel returns any non-zero value), after the two "
                  "rules");
    });
}

// A service that cannot make the panel, or loses controls: what the module
// does then is its own choice, but it must return, leave no panel behind and
// leave an instance that saves and loads.
void serviceFaults(CheckContext& context) {
  const FilterApi& api = context.filter();
  struct Case {
    const char* what;
    PanelFaults faults;
  };
  // As the labels read them, the values are: whether createPanel returns null, how many controls
  // are handed out before null (-1 where this fault is not wanted), and the pass it hits, 1 for
  // showing and 2 for reading back.
  const Case cases[] = {
      {"createPanel returning null", {true, -1, 0}},
      {"nextControl returning null at once", {false, 0, 0}},
      {"nextControl returning null after two controls while showing", {false, 2, 1}},
      {"nextControl returning null after three controls while reading back", {false, 3, 2}},
  };
  for (const Case& c : cases)
    context.run(std::string("a panel service with ") + c.what, [&] {
      ScopedInstance instance(api);
      configure(api, instance.get(), kBefore);
      ScriptedPanel panel;
      // Only the steps are scripted, as 8 against the 6 in kBefore.
      panel.set(kPanelLabels[kStepsControl], int32_t{8});
      PanelSetup setup;
      setup.faults = c.faults;
      // Coming back from this call is itself part of the check.
      const PanelSession session = runPanel(context, instance.get(), panel, setup);
      expectEqual("panels left", 0, session.livePanels, "destroy a panel that was created, also on failure");
      // Takes the raw record rather than savedText, which cuts at the first zero byte and would
      // hide a missing one at the end.
      const SceneRecord::Bytes saved = saveSettingsRecord(api, instance.get());
      if (saved.back() != '\0')
        failCheck("the instance, saved", "a record with a zero last byte", describeRecord(saved),
                  "leave the instance as it was when the panel could not be read");
      // The result is noted, not judged; panelServiceFailures in the promise checks is the one
      // that requires ActivateBadService.
      context.note(std::string(c.what) + ": result " + std::to_string(session.result));
    });
}

}  // namespace

// The check functions have internal linkage, so this table is the way to reach them from outside.
std::vector<Check> panelChecks() {
  return {
      {"panel-missing-services", "panel",
       "without \"Info Messages\" or \"LWPanelServices\": ActivateBadService, the error message, instance untouched",
       missingServices},
      {"panel-cancel", "panel", "a cancelled panel returns ActivateOk, shows no message, changes nothing", cancel},
      {"panel-accept", "panel", "an accepted panel writes the values back, with and without the rules firing",
       accept},
      {"panel-service-faults", "panel",
       "createPanel or nextControl returning null: the module returns and leaves no panel behind", serviceFaults},
  };
}
