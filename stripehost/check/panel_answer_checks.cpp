// Known answers of the panel: its calls, the values it shows, and what it
// stores with its messages.
#include "catalogue.h"
#include "check_frames.h"
#include "panel_session.h"
#include "settings_record.h"

namespace {

// The first list is taken by value, so it can be extended and returned without changing the
// caller's.
std::vector<std::string> concat(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Walks to the end of the longer list, so a missing call and a surplus one are both reported with
// their position, counted from 1. With five calls expected and four made, call 5 is reported as
// "no further call".
void expectCalls(const std::vector<std::string>& expected, const std::vector<std::string>& came) {
  for (size_t i = 0; i < std::max(expected.size(), came.size()); ++i) {
    const std::string want = i < expected.size() ? expected[i] : "no further call";
    const std::string got = i < came.size() ? came[i] : "no further call";
    if (want != got) failCheck("call " + std::to_string(i + 1), want, got, kPanelCallHint);
  }
}

// Both runs begin with the same expected calls and part only after the panel closes, so each
// expected list is that shared opening followed by its own ending. Each run has a fresh instance,
// which keeps the opening at the defaults.
void panelCalls(CheckContext& context) {
  const FilterApi& api = context.filter();
  context.run("a fresh instance's panel, cancelled", [&] {
    ScopedInstance instance(api);
    ScriptedPanel panel;
    // The answer is scripted before the panel runs, because the module shows the panel and reads
    // its result within that one call.
    panel.cancel();
    expectCalls(concat(panelCallsShowingTheDefaults(), panelCallsAfterCancel()),
                runPanel(context, instance.get(), panel).calls);
  });
  context.run("a fresh instance's panel, accepted", [&] {
    ScopedInstance instance(api);
    ScriptedPanel panel;
    expectCalls(concat(panelCallsShowingTheDefaults(), panelCallsAfterAcceptingTheDefaults()),
                runPanel(context, instance.get(), panel).calls);
  });
}

// Configures an instance, opens its panel and cancels, since only what was shown is judged here.
void shownValues(CheckContext& context) {
  const FilterApi& api = context.filter();
  for (const KnownShownPanel& c : knownShownPanels())
    context.run(std::string("the panel for ") + quoted(c.settings), [&] {
      ScopedInstance instance(api);
      configure(api, instance.get(), c.settings);
      ScriptedPanel panel;
      panel.cancel();
      runPanel(context, instance.get(), panel);
      expectEqual("panels shown", 1, panel.presentations(), "open the panel once");
      expectEqual("title", std::string(kPanelTitle), panel.shownTitle(), kPanelCallHint);
      // This must come before the reads below, which index the controls by fixed positions and
      // would run past the end of a shorter list.
      if (panel.shown().size() != kPanelControlCount)
        failCheck("controls", std::to_string(kPanelControlCount), std::to_string(panel.shown().size()), kPanelCallHint);
      const ShownControl* controls = panel.shown().data();
      const auto label = [](PanelControlIndex control) { return std::string(kPanelLabels[control]); };
      // Thickness, steps and softening are compared as integers, darkness and boost as reals. The
      // last two are percentages: a darkFactor of 0.75 is shown as 100 - 75 = 25, and a
      // boostFactor of 0.25 as 25.
      expectEqual(label(kThicknessControl), c.thickness, controls[kThicknessControl].intValue,
                  "show thickness as it is");
      expectEqual(label(kStepsControl), c.steps, controls[kStepsControl].intValue, "show stepSize as it is");
      expectEqual(label(kSoftenControl), c.soften, controls[kSoftenControl].intValue,
                  "show softenMode as the position in (None), Above, Below, Both");
      expectEqual(label(kDarknessControl), c.darkness, controls[kDarknessControl].realValue,
                  "show the darkness as 100 - darkFactor x 100");
      expectEqual(label(kBoostControl), c.boost, controls[kBoostControl].realValue,
                  "show the boost as boostFactor x 100");
    });
}

// Plays scripted answers into a fresh instance's panel, then judges the result code, the messages,
// the stored settings and, for some cases, a frame drawn with them.
void storedValues(CheckContext& context) {
  const FilterApi& api = context.filter();
  for (const KnownAcceptedPanel& c : knownAcceptedPanels())
    context.run(std::string("a fresh instance's panel accepted, '") + c.name + "'", [&] {
      ScopedInstance instance(api);
      ScriptedPanel panel;
      // Only the controls named in the case are answered, and the rest keep what the panel showed.
      // A null softenChoice likewise leaves the softening control alone.
      for (const PanelAnswer& answer : c.answers) panel.set(answer.label, answer.value);
      if (c.softenChoice != nullptr) panel.choose(kPanelLabels[kSoftenControl], c.softenChoice);
      const PanelSession session = runPanel(context, instance.get(), panel);
      // Comes before the other comparisons: if a scripted answer could not be given, the stored
      // values would differ for that reason and the report would mislead.
      if (!panel.problems().empty()) failCheck("", "the five controls to answer", panel.problems().front(), kPanelCallHint);
      expectEqual("result", int32_t{ActivateOk}, session.result, "a panel that was shown gives ActivateOk");
      if (session.messages != c.messages) failCheck("messages", shownList(c.messages), shownList(session.messages), c.hint);
      // The settings as save writes them for the exact text: the same six
      // digits the module's own save gives its stored values.
      ScopedInstance expected(api);
      loadSettingsRecord(api, expected.get(), SceneRecord(std::string(c.stored)));
      // Both texts come from the module's own save, so number formatting cannot make them differ,
      // only the stored values can.
      expectEqual("the instance, saved", savedText(api, expected.get()), savedText(api, instance.get()), c.hint);
      // An empty input means that the case has no frame to check. Where there is one, the first
      // channel is enough to compare, because the column is grey.
      if (!c.frameInput.empty()) {
        const std::vector<int> came = columnValues(filtered(api, instance.get(), greyColumn(c.frameInput)), 0);
        if (came != c.frameExpected)
          failCheck("the column " + shownList(c.frameInput) + " filtered afterwards", shownList(c.frameExpected),
                    shownList(came), c.hint);
      }
    });
}

}  // namespace

// All three share one group and set no gate, so a wrong call sequence does not keep the shown and
// stored values from being checked.
std::vector<Check> panelAnswerChecks() {
  return {
      {"answers-panel-calls", "known-answers", "the panel service calls for a fresh instance, cancelled and accepted",
       panelCalls},
      {"answers-panel-shown", "known-answers", "the values the panel shows for documented settings", shownValues},
      {"answers-panel-stored", "known-answers", "the values stored and the messages shown for documented answers",
       storedValues},
  };
}
