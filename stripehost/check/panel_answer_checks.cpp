// Known answers of the panel: its calls, the values it shows, and what it
// stores with its messages.
#include "catalogue.h"
#include "check_frames.h"
#include "panel_session.h"
#include "settings_record.h"

namespace {

std::vector<std::string> concat(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

void expectCalls(const std::vector<std::string>& expected, const std::vector<std::string>& came, const std::string& what) {
  for (size_t i = 0; i < std::max(expected.size(), came.size()); ++i) {
    const std::string want = i < expected.size() ? expected[i] : "no further call";
    const std::string got = i < came.size() ? came[i] : "no further call";
    if (want != got) failCheck(what + ", call " + std::to_string(i + 1), want, got, kPanelCallHint);
  }
}

void panelCalls(CheckContext& context) {
  const FilterApi& api = context.filter();
  {
    ScopedInstance instance(api);
    ScriptedPanel panel;
    panel.cancel();
    expectCalls(concat(panelCallsShowingTheDefaults(), panelCallsAfterCancel()), runPanel(context, instance.get(), panel).calls, "a fresh instance's panel, cancelled");
  }
  {
    ScopedInstance instance(api);
    ScriptedPanel panel;
    const std::vector<std::string> expected =
        concat(panelCallsShowingTheDefaults(), panelCallsAfterAcceptingTheDefaults());
    expectCalls(expected, runPanel(context, instance.get(), panel).calls, "a fresh instance's panel, accepted");
  }
}

void shownValues(CheckContext& context) {
  const FilterApi& api = context.filter();
  for (const KnownShownPanel& c : knownShownPanels()) {
    ScopedInstance instance(api);
    configure(api, instance.get(), c.settings);
    ScriptedPanel panel;
    panel.cancel();
    runPanel(context, instance.get(), panel);
    const std::string what = std::string("the panel for ") + quoted(c.settings);
    context.at(what);
    expectEqual(what + ": panels shown", 1, panel.presentations(), "open the panel once");
    expectEqual(what + ": title", std::string("Qel Stripewash Filter"), panel.shownTitle(), kPanelCallHint);
    if (panel.shown().size() != 5)
      failCheck(what + ": controls", "5", std::to_string(panel.shown().size()), kPanelCallHint);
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
  for (const KnownAcceptedPanel& c : knownAcceptedPanels()) {
    ScopedInstance instance(api);
    ScriptedPanel panel;
    for (const PanelAnswer& answer : c.answers) panel.set(answer.label, answer.value);
    if (c.softenChoice != nullptr) panel.choose(kPanelLabels[2], c.softenChoice);
    const PanelSession session = runPanel(context, instance.get(), panel);
    const std::string what = std::string("a fresh instance's panel accepted, '") + c.name + "'";
    context.at(what);
    if (!panel.problems().empty())
      failCheck(what, "the five controls to answer", panel.problems().front(), kPanelCallHint);
    expectEqual(what + ": result", int32_t{ActivateOk}, session.result, "a panel that was shown gives ActivateOk");
    if (session.messages != c.messages)
      failCheck(what + ": messages", shownList(c.messages), shownList(session.messages), c.hint);
    // The settings as save writes them for the exact text: the same six
    // digits the module's own save gives its stored values.
    ScopedInstance expected(api);
    loadSettingsRecord(api, expected.get(), SceneRecord(std::string(c.stored)));
    expectEqual(what + ": the instance, saved", savedText(api, expected.get()), savedText(api, instance.get()), c.hint);
    if (!c.frameInput.empty()) {
      const PlanarImage image = greyColumn(c.frameInput);
      FrameHost frame(image);
      frame.run(api, instance.get());
      const std::vector<int> came = columnValues(frame.output(), 0);
      if (came != c.frameExpected)
        failCheck(what + ": the column " + shownList(c.frameInput) + " filtered afterwards", shownList(c.frameExpected),
                  shownList(came), c.hint);
    }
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
