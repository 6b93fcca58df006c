// Known answers of the panel: its calls, the values it shows, and what it
// stores with its messages.
#include "catalogue.h"
#include "panel_session.h"
#include "settings_record.h"

namespace {

const char* const kCallHint = "title \"Qel Stripewash Filter\", five controls in order with their exact labels, "
                              "the values set walking nextControl from null, openPanel with 3";

// The calls for a fresh instance up to the panel's opening.
std::vector<std::string> buildAndShowDefaults() {
  return {
      "createPanel(Qel Stripewash Filter, 0)",
      "addControl(NumControl, 2, Line Thickness:)",
      "addControl(NumControl, 2, Line Steps:)",
      "addControl(ChoiceControl, 9 [(None)|Above|Below|Both] 0, Soften Line:)",
      "addControl(FloatControl, 3, Darkness of lines %:)",
      "addControl(FloatControl, 3, Boost brightness  %:)",
      "nextControl(0) -> 1",
      "setValue(1, 4, int 1)",
      "nextControl(1) -> 2",
      "setValue(2, 4, int 4)",
      "nextControl(2) -> 3",
      "setValue(3, 4, int 3)",
      "nextControl(3) -> 4",
      "setValue(4, 4, real 25)",
      "nextControl(4) -> 5",
      "setValue(5, 4, real 0)",
  };
}

void expectCalls(const std::vector<std::string>& expected, const std::vector<std::string>& came, const std::string& what) {
  for (size_t i = 0; i < std::max(expected.size(), came.size()); ++i) {
    const std::string want = i < expected.size() ? expected[i] : "no further call";
    const std::string got = i < came.size() ? came[i] : "no further call";
    if (want != got) failCheck(what + ", call " + std::to_string(i + 1), want, got, kCallHint);
  }
}

void panelCalls(CheckContext& context) {
  const FilterApi& api = context.filter();
  {
    ScopedInstance instance(api);
    ScriptedPanel panel;
    panel.cancel();
    std::vector<std::string> expected = buildAndShowDefaults();
    expected.insert(expected.end(), {"openPanel(3) -> 0", "destroyPanel"});
    expectCalls(expected, runPanel(context, instance.get(), panel).calls, "a fresh instance's panel, cancelled");
  }
  {
    ScopedInstance instance(api);
    ScriptedPanel panel;
    std::vector<std::string> expected = buildAndShowDefaults();
    expected.insert(expected.end(), {"openPanel(3) -> 1", "nextControl(0) -> 1", "getValue(1, 4) -> int 1",
                                     "nextControl(1) -> 2", "getValue(2, 4) -> int 4", "nextControl(2) -> 3",
                                     "getValue(3, 4) -> int 3", "nextControl(3) -> 4", "getValue(4, 4) -> real 25",
                                     "nextControl(4) -> 5", "getValue(5, 4) -> real 0", "destroyPanel"});
    expectCalls(expected, runPanel(context, instance.get(), panel).calls, "a fresh instance's panel, accepted");
  }
}

void shownValues(CheckContext& context) {
  const FilterApi& api = context.filter();
  struct Case {
    const char* settings;
    int32_t thickness, steps, soften;
    double darkness, boost;
  };
  const Case cases[] = {
      {kDefaultSettingsText, 1, 4, 3, 25.0, 0.0},
      {"4 3 1 0.75 0.125", 1, 4, 3, 25.0, 12.5},
      {"9 1 5 0.6 0.2", 5, 9, 1, 40.0, 20.0},
      {"4 0 1 0 0", 1, 4, 0, 100.0, 0.0},
      {"4 2 1 1.5 -0.5", 1, 4, 2, -50.0, -50.0},
  };
  for (const Case& c : cases) {
    ScopedInstance instance(api);
    configure(api, instance.get(), c.settings);
    ScriptedPanel panel;
    panel.cancel();
    runPanel(context, instance.get(), panel);
    const std::string what = std::string("the panel for ") + quoted(c.settings);
    expectEqual(what + ": panels shown", 1, panel.presentations(), "open the panel once");
    expectEqual(what + ": title", std::string("Qel Stripewash Filter"), panel.shownTitle(), kCallHint);
    if (panel.shown().size() != 5)
      failCheck(what + ": controls", "5", std::to_string(panel.shown().size()), kCallHint);
    const ShownControl* controls = panel.shown().data();
    expectEqual(what + ": " + kPanelLabels[0], c.thickness, controls[0].intValue, "show thickness as it is");
    expectEqual(what + ": " + kPanelLabels[1], c.steps, controls[1].intValue, "show stepSize as it is");
    expectEqual(what + ": " + kPanelLabels[2], c.soften, controls[2].intValue,
                "show softenMode as the position in (None), Above, Below, Both");
    expectEqual(what + ": " + kPanelLabels[3], c.darkness, controls[3].realValue,
                "show the darkness as 100 - darkFactor x 100");
    expectEqual(what + ": " + kPanelLabels[4], c.boost, controls[4].realValue, "show the boost as boostFactor x 100");
  }
}

void storedValues(CheckContext& context) {
  const FilterApi& api = context.filter();
  struct Case {
    const char* what;
    void (*answer)(ScriptedPanel&);
    const char* saved;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"the defaults unchanged", [](ScriptedPanel&) {}, "4 3 1 0.75 0", {}},
      {"darkness 40", [](ScriptedPanel& p) { p.set(kPanelLabels[3], 40.0); }, "4 3 1 0.6 0", {}},
      {"darkness 0", [](ScriptedPanel& p) { p.set(kPanelLabels[3], 0.0); }, "4 3 1 1 0", {}},
      {"darkness 100", [](ScriptedPanel& p) { p.set(kPanelLabels[3], 100.0); }, "4 3 1 0 0", {}},
      {"darkness 100.5", [](ScriptedPanel& p) { p.set(kPanelLabels[3], 100.5); }, "4 3 1 0 0", {kDarknessCappedMessage}},
      {"darkness 150", [](ScriptedPanel& p) { p.set(kPanelLabels[3], 150.0); }, "4 3 1 0 0", {kDarknessCappedMessage}},
      {"darkness -50", [](ScriptedPanel& p) { p.set(kPanelLabels[3], -50.0); }, "4 3 1 1.5 0", {}},
      {"darkness 12.345", [](ScriptedPanel& p) { p.set(kPanelLabels[3], 12.345); }, "4 3 1 0.87655 0", {}},
      {"boost 20", [](ScriptedPanel& p) { p.set(kPanelLabels[4], 20.0); }, "4 3 1 0.75 0.2", {}},
      {"boost -30", [](ScriptedPanel& p) { p.set(kPanelLabels[4], -30.0); }, "4 3 1 0.75 -0.3", {}},
      {"thickness 3, step 4", [](ScriptedPanel& p) { p.set(kPanelLabels[0], int32_t{3}); }, "4 3 3 0.75 0", {}},
      {"thickness 4, step 4", [](ScriptedPanel& p) { p.set(kPanelLabels[0], int32_t{4}); }, "4 3 2 0.75 0",
       {kThicknessHalvedMessage}},
      {"thickness 9, step 5", [](ScriptedPanel& p) { p.set(kPanelLabels[0], int32_t{9}).set(kPanelLabels[1], int32_t{5}); },
       "5 3 2 0.75 0", {kThicknessHalvedMessage}},
      {"thickness 1, step 9", [](ScriptedPanel& p) { p.set(kPanelLabels[1], int32_t{9}); }, "9 3 1 0.75 0", {}},
      {"\"Above\"", [](ScriptedPanel& p) { p.choose(kPanelLabels[2], "Above"); }, "4 1 1 0.75 0", {}},
      {"\"(None)\"", [](ScriptedPanel& p) { p.choose(kPanelLabels[2], "(None)"); }, "4 0 1 0.75 0", {}},
      {"darkness 150, thickness 6, step 4",
       [](ScriptedPanel& p) { p.set(kPanelLabels[3], 150.0).set(kPanelLabels[0], int32_t{6}); }, "4 3 2 0 0",
       {kDarknessCappedMessage, kThicknessHalvedMessage}},
  };
  for (const Case& c : cases) {
    ScopedInstance instance(api);
    ScriptedPanel panel;
    c.answer(panel);
    const PanelSession session = runPanel(context, instance.get(), panel);
    const std::string what = std::string("a fresh instance's panel accepted with ") + c.what;
    if (!panel.problems().empty())
      failCheck(what, "the five controls to answer", panel.problems().front(), kCallHint);
    expectEqual(what + ": result", int32_t{ActivateOk}, session.result, "a panel that was shown gives ActivateOk");
    if (session.messages != c.messages)
      failCheck(what + ": messages", shownList(c.messages), shownList(session.messages),
                "darkness above 100 is capped with the info message; a thickness not below the step becomes half "
                "the step with the warning; the info comes first");
    expectEqual(what + ": the instance, saved", std::string(c.saved), savedText(api, instance.get()),
                "darkFactor is (100 - d) x 0.01, boostFactor b x 0.01, softenMode the chosen position");
  }
}

}  // namespace

std::vector<Check> panelAnswerChecks() {
  return {
      {"answers-panel-calls", "known-answers", "the panel service calls for a fresh instance, cancelled and accepted",
       panelCalls},
      {"answers-panel-shown", "known-answers", "the values the panel shows for documented settings", shownValues},
      {"answers-panel-stored", "known-answers", "the values stored and the messages shown for documented answers",
       storedValues},
  };
}
