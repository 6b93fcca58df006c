// The options panel through the module's "ImageFilterInterface" server: what
// it shows, what it stores on acceptance, its two rules and their messages,
// the exact calls it makes to the panel service, and missing services.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <facts/known_answers.h>
#include <hostkit/message_log.h>
#include <tests/support/case_name.h>
#include <tests/support/frames.h>
#include <tests/support/module_under_test.h>
#include <hostkit/panel_host.h>
#include <hostkit/scene_record.h>
#include <hostkit/scripted_panel.h>
#include <hostkit/service_lookup.h>
#include <tests/support/settings_access.h>
#include <tests/support/settings_expect.h>

namespace {

// These three are compared with what HostMessage::call() returns and with entries of the panel
// call list, so they must have the form of a recorded call, not just the bare message text.
const char* const kInfoCapped = kDarknessCappedMessage;
const char* const kWarningFitted = kThicknessHalvedMessage;
const char* const kErrorNoPanels = kNoPanelServiceMessage;


// As it stands, the host has both services and no faults. A test changes only the member whose
// absence or fault it is about.
struct HostSetup {
  bool messages = true;
  bool panels = true;
  PanelFaults faults;
};

// What one activation did, seen from the host.
struct Activation {
  int32_t result = -1;
  Settings after;
  std::vector<std::string> calls;     // panel calls with the messages in between
  std::vector<std::string> messages;  // the messages alone
  std::vector<std::string> lookups;
  int livePanels = 0;
};

// Runs one complete activation on a new instance and copies out everything the tests look at,
// because the log, the host, the lookup and the instance all end with this function. They are
// destroyed in reverse order, so the instance and the lookup go before the host and the log they
// rely on.
Activation activate(const Settings& before, ScriptedPanel& panel, const HostSetup& setup = {}) {
  MessageLog log;
  PanelHost host(panel, setup.faults);
  // Each message is also noted in the host's call list. That is how a test can see between which
  // panel calls a message was shown, while the log keeps the messages alone.
  log.onMessage([&host](const HostMessage& message) { host.note(message.call()); });
  // A null pointer makes the service missing. The order is fixed: messages first, then panels.
  ScopedServiceLookup lookup({setup.messages ? log.service() : nullptr, setup.panels ? host.service() : nullptr});
  ScopedInstance instance(filterApi());
  // The instance gets its settings before the panel runs, so a test can tell values that were kept
  // from values that were written.
  configure(instance.get(), before);

  Activation activation;
  activation.result = activatePanel(instance.get(), ScopedServiceLookup::lookup());
  // Bit for bit: the stored factors' last bits show the order of the
  // panel's arithmetic, which the saved record's six digits do not.
  activation.after = instanceRecordOf(instance.get());
  activation.calls = host.calls();
  for (const HostMessage& message : log.messages()) activation.messages.push_back(message.call());
  activation.lookups = lookup.lookups();
  // Read after the activation has returned, so a number other than 0 means the module left a panel
  // undestroyed.
  activation.livePanels = host.livePanels();
  return activation;
}

const char* const kThickness = kPanelLabels[kThicknessControl];
const char* const kSteps = kPanelLabels[kStepsControl];
const char* const kSoften = kPanelLabels[kSoftenControl];
const char* const kDarkness = kPanelLabels[kDarknessControl];
const char* const kBoost = kPanelLabels[kBoostControl];

// Settings that no answer below repeats, so a write is always seen.
const Settings kEdited{10, 2, 3, 0.5, 0.25};


std::vector<std::string> buildAndShowDefaults() { return panelCallsShowingTheDefaults(); }

// The first list is taken by value, so it can be extended without touching the caller's.
std::vector<std::string> concat(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST(Panel, ShowsTheDefaultsOfAFreshInstance) {
  ScriptedPanel panel;
  const Activation activation = activate(kDefaultSettings, panel);
  EXPECT_EQ(activation.result, ActivateOk);
  // Asserted before the controls are read, because the shown state is filled only by a
  // presentation. The size check below likewise guards the indexing.
  ASSERT_EQ(panel.presentations(), 1);
  EXPECT_EQ(panel.shownTitle(), "Qel Stripewash Filter");
  ASSERT_EQ(panel.shown().size(), 5u);
  const char* const labels[] = {kThickness, kSteps, kSoften, kDarkness, kBoost};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(panel.shown()[i].label, labels[i]);
  EXPECT_EQ(panel.shown()[0].intValue, 1);
  EXPECT_EQ(panel.shown()[1].intValue, 4);
  // Choices are counted from 0, so 3 is "Both" in the list checked on the next line.
  EXPECT_EQ(panel.shown()[2].intValue, 3);
  EXPECT_EQ(panel.shown()[2].choices, (std::vector<std::string>{"(None)", "Above", "Below", "Both"}));
  EXPECT_TRUE(panel.shown()[3].real);
  // Darkness is shown as the reverse of the stored factor: a factor of 0.75 gives (1 - 0.75) * 100
  // = 25. Boost is shown directly, so 0 stays 0.
  EXPECT_EQ(panel.shown()[3].realValue, 25.0);
  EXPECT_TRUE(panel.shown()[4].real);
  EXPECT_EQ(panel.shown()[4].realValue, 0.0);
}

TEST(Panel, AcceptingTheDefaultsUnchangedKeepsThemExactlyWithTheseCalls) {
  ScriptedPanel panel;
  const Activation activation = activate(kDefaultSettings, panel);
  EXPECT_EQ(activation.result, ActivateOk);
  expectSameSettings(activation.after, kDefaultSettings);
  EXPECT_TRUE(activation.messages.empty());
  EXPECT_EQ(activation.lookups, (std::vector<std::string>{"Info Messages/0", "LWPanelServices/0"}));
  // The whole list is compared, so a missing, extra or reordered call fails as well as a wrong
  // one.
  EXPECT_EQ(activation.calls, concat(buildAndShowDefaults(), panelCallsAfterAcceptingTheDefaults()));
  EXPECT_EQ(activation.livePanels, 0);
}

TEST(Panel, CancellingReadsNothingBackAndLeavesTheInstance) {
  ScriptedPanel panel;
  // All five answers differ from the defaults, and a darkness of 150 would bring up a message. If
  // the module read anything back after a cancel, the settings or the message list would show it.
  panel.set("Line Thickness:", 2).set("Line Steps:", 9).choose("Soften Line:", "Above");
  panel.set("Darkness of lines %:", 150.0).set("Boost brightness  %:", 30.0).cancel();
  const Activation activation = activate(kDefaultSettings, panel);
  EXPECT_EQ(activation.result, ActivateOk);
  expectSameSettings(activation.after, kDefaultSettings);
  EXPECT_TRUE(activation.messages.empty());
  EXPECT_EQ(activation.calls, concat(buildAndShowDefaults(), panelCallsAfterCancel()));
}

struct ShownCase {
  const char* name;
  Settings settings;
  int32_t thickness, steps, soften;
  double darkness, boost;
};

void PrintTo(const ShownCase& c, std::ostream* out) { *out << c.name; }

class Shown : public testing::TestWithParam<ShownCase> {};

TEST_P(Shown, AreTheInstanceValuesAsPercentages) {
  const ShownCase& c = GetParam();
  ScriptedPanel panel;
  // The controls are recorded when the panel is presented, so a cancelled panel is enough here and
  // acceptance stays out of the test.
  panel.cancel();
  activate(c.settings, panel);
  ASSERT_EQ(panel.shown().size(), 5u);
  EXPECT_EQ(panel.shown()[0].intValue, c.thickness);
  EXPECT_EQ(panel.shown()[1].intValue, c.steps);
  EXPECT_EQ(panel.shown()[2].intValue, c.soften);
  // Compared without tolerance: the conversion from factor to percentage must give exactly this
  // double.
  EXPECT_EQ(panel.shown()[3].realValue, c.darkness);
  EXPECT_EQ(panel.shown()[4].realValue, c.boost);
}

std::vector<ShownCase> documentedShownPanels() {
  std::vector<ShownCase> cases;
  for (const KnownShownPanel& shown : knownShownPanels())
    cases.push_back({shown.name, settingsOfText(shown.settings), shown.thickness, shown.steps, shown.soften,
                     shown.darkness, shown.boost});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Documented, Shown, testing::ValuesIn(documentedShownPanels()), caseName<ShownCase>);

// What the user leaves in the controls, by label; the others keep what they
// showed. Whole numbers suit the number and choice controls.
using Answers = std::vector<std::pair<const char*, double>>;

struct AcceptCase {
  const char* name;
  Answers answers;
  const char* softenChoice;  // or null
  Settings stored;
  std::vector<std::string> messages;
  std::vector<int> frameInput, frameExpected;  // a column filtered with the stored settings; empty: none
};

void PrintTo(const AcceptCase& c, std::ostream* out) { *out << c.name; }

class Accepted : public testing::TestWithParam<AcceptCase> {};

TEST_P(Accepted, StoresTheConvertedValuesAfterBothRules) {
  const AcceptCase& c = GetParam();
  ScriptedPanel panel;
  // The answers are set up before the activation and given when the module opens the panel.
  // Controls not named here keep what they showed, which is the default.
  for (const auto& [label, value] : c.answers) panel.set(label, value);
  if (c.softenChoice != nullptr) panel.choose(kSoften, c.softenChoice);
  const Activation activation = activate(kDefaultSettings, panel);
  // A mistyped label or an impossible value in the table would otherwise look like a fault of the
  // module. The streamed front() is evaluated only when the check fails, and then the list is not
  // empty.
  EXPECT_TRUE(panel.problems().empty()) << panel.problems().front();
  EXPECT_EQ(activation.result, ActivateOk);
  expectSameSettings(activation.after, c.stored);
  EXPECT_EQ(activation.messages, c.messages);
  // Some cases go one step further and draw with the settings just stored, which ties the panel's
  // conversion to the renderer. An empty input column means there is no such check.
  if (!c.frameInput.empty()) {
    EXPECT_EQ(redColumn(renderWithModule(greyColumn(c.frameInput), activation.after).output()), c.frameExpected);
  }
}

std::vector<AcceptCase> documentedAcceptedPanels() {
  std::vector<AcceptCase> cases;
  for (const KnownAcceptedPanel& accepted : knownAcceptedPanels()) {
    Answers answers;
    for (const PanelAnswer& answer : accepted.answers) answers.emplace_back(answer.label, answer.value);
    cases.push_back({accepted.name, answers, accepted.softenChoice, settingsOfText(accepted.stored), accepted.messages,
                     accepted.frameInput, accepted.frameExpected});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Documented, Accepted, testing::ValuesIn(documentedAcceptedPanels()), caseName<AcceptCase>);

TEST(Panel, AnyNonZeroResultOfOpenPanelIsAnAcceptance) {
  // Only zero is a cancel. A test for exactly 1, for a positive number or for the lowest bit would
  // each turn away at least one of these values.
  for (const int32_t result : {2, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    ScriptedPanel panel;
    panel.set(kDarkness, 40.0).set(kBoost, 20.0);
    HostSetup setup;
    setup.faults.acceptedResult = result;
    const Activation activation = activate(kDefaultSettings, panel, setup);
    EXPECT_EQ(activation.result, ActivateOk) << result;
    // The order is step, soften mode, thickness, dark factor, boost factor. The first three are
    // untouched defaults; 40 becomes 1 - 0.4 = 0.6 and 20 becomes 0.2.
    expectSameSettings(activation.after, {4, 3, 1, 0.6, 0.2});
  }
}

// NaN is not greater than 100: no message, and the conversion keeps the NaN.
TEST(Panel, ANanDarknessPassesTheRuleAndIsStoredAsItComes) {
  ScriptedPanel panel;
  panel.set(kDarkness, std::numeric_limits<double>::quiet_NaN());
  const Activation activation = activate(kDefaultSettings, panel);
  EXPECT_TRUE(panel.problems().empty()) << panel.problems().front();
  EXPECT_EQ(activation.result, ActivateOk);
  EXPECT_TRUE(activation.messages.empty());
  // NaN is not equal to itself, so it is tested with isnan and the other fields are compared one
  // by one.
  EXPECT_TRUE(std::isnan(activation.after.darkFactor));
  EXPECT_EQ(activation.after.stepSize, 4);
  EXPECT_EQ(activation.after.thickness, 1);
  EXPECT_EQ(activation.after.boostFactor, 0.0);
}

TEST(Panel, BothRulesFireWhereTheirValuesAreRead) {
  ScriptedPanel panel;
  // A darkness of 150 is over 100, and 6 is too thick for 4 steps, so both rules fire in one
  // acceptance.
  panel.set("Line Thickness:", 6).set("Darkness of lines %:", 150.0);
  const Activation activation = activate(kDefaultSettings, panel);
  // The darkness message comes as soon as the fourth value is read, before the fifth control is
  // asked for. The thickness message waits until all five values are in, yet still comes before
  // the panel is destroyed. Each control is reached from the one before it, starting from 0.
  EXPECT_EQ(activation.calls, concat(buildAndShowDefaults(), {
                                                                 "openPanel(3) -> 1",
                                                                 "nextControl(0) -> 1",
                                                                 "getValue(1, 4) -> int 6",
                                                                 "nextControl(1) -> 2",
                                                                 "getValue(2, 4) -> int 4",
                                                                 "nextControl(2) -> 3",
                                                                 "getValue(3, 4) -> int 3",
                                                                 "nextControl(3) -> 4",
                                                                 "getValue(4, 4) -> real 150",
                                                                 kInfoCapped,
                                                                 "nextControl(4) -> 5",
                                                                 "getValue(5, 4) -> real 0",
                                                                 kWarningFitted,
                                                                 "destroyPanel",
                                                             }));
}

TEST(Panel, EveryActivationShowsTheInstanceAsItIsThen) {
  ScriptedPanel first;
  first.set("Line Steps:", 8).set("Line Thickness:", 3).choose("Soften Line:", "Below");
  first.set("Darkness of lines %:", 40.0).set("Boost brightness  %:", 20.0);
  MessageLog log;
  // The instance outlives the first panel and its host, so what the second panel shows can only
  // have come from the instance.
  ScopedInstance instance(filterApi());
  {
    // The inner scope ends the first host and its lookup before the second ones are set up, so the
    // second activation cannot reach the first panel.
    PanelHost host(first);
    ScopedServiceLookup lookup({log.service(), host.service()});
    ASSERT_EQ(activatePanel(instance.get(), ScopedServiceLookup::lookup()), ActivateOk);
  }
  ScriptedPanel second;
  second.cancel();
  PanelHost host(second);
  ScopedServiceLookup lookup({log.service(), host.service()});
  ASSERT_EQ(activatePanel(instance.get(), ScopedServiceLookup::lookup()), ActivateOk);
  ASSERT_EQ(second.shown().size(), 5u);
  EXPECT_EQ(second.shown()[0].intValue, 3);
  EXPECT_EQ(second.shown()[1].intValue, 8);
  EXPECT_EQ(second.shown()[2].intValue, 2);
  // The round trip must be exact: 40 is stored as the factor 0.6 and must be shown as 40 again,
  // with no tolerance for the last bits. The boost goes the same way, from 20 to 0.2 and back.
  EXPECT_EQ(second.shown()[3].realValue, 40.0);
  EXPECT_EQ(second.shown()[4].realValue, 20.0);
  expectSameSettings(settingsOf(instance.get()), {8, 2, 3, 0.6, 0.2});
}

TEST(Panel, WithoutInfoMessagesFailsBeforeAnythingElse) {
  ScriptedPanel panel;
  HostSetup setup;
  setup.messages = false;
  const Activation activation = activate(kEdited, panel, setup);
  EXPECT_EQ(activation.result, ActivateBadService);
  // The message service is asked for first, and without it the activation ends there. The panel
  // service is available in this setup but is not even looked up, and no message can report the
  // failure.
  EXPECT_EQ(activation.lookups, (std::vector<std::string>{"Info Messages/0"}));
  EXPECT_TRUE(activation.calls.empty());
  EXPECT_TRUE(activation.messages.empty());
  expectSameSettings(activation.after, kEdited);
}

TEST(Panel, WithoutPanelServicesShowsTheErrorAndFails) {
  ScriptedPanel panel;
  HostSetup setup;
  setup.panels = false;
  const Activation activation = activate(kEdited, panel, setup);
  EXPECT_EQ(activation.result, ActivateBadService);
  EXPECT_EQ(activation.lookups, (std::vector<std::string>{"Info Messages/0", "LWPanelServices/0"}));
  // Here the message service was found before the panel service turned out to be missing, so the
  // failure can be shown to the user.
  EXPECT_EQ(activation.messages, (std::vector<std::string>{kErrorNoPanels}));
  EXPECT_EQ(panel.presentations(), 0);
  expectSameSettings(activation.after, kEdited);
}

TEST(Panel, APanelThatCannotBeCreatedIsNotUsed) {
  ScriptedPanel panel;
  HostSetup setup;
  setup.faults.createReturnsNull = true;
  const Activation activation = activate(kEdited, panel, setup);
  EXPECT_EQ(activation.result, ActivateBadService);
  // A null panel must not be passed on, so the failed creation is the only call: no controls are
  // added and nothing is destroyed.
  EXPECT_EQ(activation.calls, (std::vector<std::string>{"createPanel(Qel Stripewash Filter, 0) -> null"}));
  EXPECT_TRUE(activation.messages.empty());
  expectSameSettings(activation.after, kEdited);
}

struct LostControlCase {
  int walk;         // 1 shows the values, 2 reads them back
  // Counts the controls reached before the walk gets null: 0 loses the first of the five and 4
  // loses the last.
  int controlsWalked;
};

void PrintTo(const LostControlCase& c, std::ostream* out) {
  *out << "walk " << c.walk << " after " << c.controlsWalked;
}

class LostControl : public testing::TestWithParam<LostControlCase> {};

TEST_P(LostControl, DestroysThePanelAndLeavesTheInstance) {
  const LostControlCase& c = GetParam();
  ScriptedPanel panel;
  // Each of the five answers differs from the matching field of kEdited, so even a single value
  // stored before the walk broke off would be noticed.
  panel.set("Line Thickness:", 1).set("Line Steps:", 8).choose("Soften Line:", "Above");
  panel.set("Darkness of lines %:", 40.0).set("Boost brightness  %:", 20.0);
  HostSetup setup;
  setup.faults.nextControlNullAfter = c.controlsWalked;
  setup.faults.nextControlFaultWalk = c.walk;
  const Activation activation = activate(kEdited, panel, setup);
  EXPECT_EQ(activation.result, ActivateBadService);
  expectSameSettings(activation.after, kEdited);
  // Without this the subtraction below could wrap around, since the size is unsigned.
  ASSERT_GE(activation.calls.size(), 2u);
  // Controls are numbered from 1 in the trace, so the number passed in is that of the last control
  // reached, or 0 for the first step. A walk lost after 3 controls ends with "nextControl(3) ->
  // null" and then "destroyPanel".
  EXPECT_EQ(activation.calls[activation.calls.size() - 2],
            "nextControl(" + std::to_string(c.controlsWalked) + ") -> null");
  EXPECT_EQ(activation.calls.back(), "destroyPanel");
  EXPECT_EQ(activation.livePanels, 0);
  // The first walk fills the controls before the panel is opened, so losing it means the user
  // never sees the panel. The second walk runs after the user has accepted.
  EXPECT_EQ(panel.presentations(), c.walk == 1 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Panel, LostControl,
                         testing::Values(LostControlCase{1, 0}, LostControlCase{1, 2}, LostControlCase{1, 4},
                                         LostControlCase{2, 0}, LostControlCase{2, 3}, LostControlCase{2, 4}),
                         [](const testing::TestParamInfo<LostControlCase>& test) {
                           // The default names would come from the test's index. GoogleTest allows
                           // only letters, digits and underscores in a name, so the printed form
                           // with its spaces cannot be used, and names such as "Walk2After3" are
                           // built instead.
                           return "Walk" + std::to_string(test.param.walk) + "After" +
                                  std::to_string(test.param.controlsWalked);
                         });

TEST(Panel, ALostLastControlAfterTheDarknessRuleKeepsItsMessageButNotTheValues) {
  ScriptedPanel panel;
  panel.set("Darkness of lines %:", 150.0).set("Line Thickness:", 6);
  HostSetup setup;
  // Only the fifth control is lost, and only while reading back. Darkness is the fourth, so its
  // message has already been shown, while the thickness rule, which follows the last value, is not
  // reached. The values already read must not be in the instance.
  setup.faults.nextControlNullAfter = 4;
  setup.faults.nextControlFaultWalk = 2;
  const Activation activation = activate(kEdited, panel, setup);
  EXPECT_EQ(activation.result, ActivateBadService);
  EXPECT_EQ(activation.messages, (std::vector<std::string>{kInfoCapped}));
  expectSameSettings(activation.after, kEdited);
}

TEST(ScriptedPanel, NamesTheAnswersItCouldNotGive) {
  ScriptedPanel panel;
  // Each answer fails in its own way: an unknown label, a fraction for a whole-number control, a
  // choice not in the list and a position beyond the five controls. The problems must be listed in
  // the order the answers were given.
  panel.set("Depth:", 3).set("Line Steps:", 2.5).choose("Soften Line:", "Sideways").setAt(9, 1);
  const Activation activation = activate(kDefaultSettings, panel);
  EXPECT_EQ(panel.problems(), (std::vector<std::string>{"no control labelled \"Depth:\"",
                                                        "Line Steps: takes a whole number, not 2.5",
                                                        "Soften Line: has no choice \"Sideways\"",
                                                        "no control at position 9"}));
  // An answer that could not be given leaves its control as shown, so accepting stores the
  // defaults again.
  expectSameSettings(activation.after, kDefaultSettings);
}

// Standard output is the host's: the module writes nothing there, in any
// operation.
TEST(Module, WritesNothingToStandardOutput) {
  // Text the test runner has already buffered must leave before the switch, or it would end up in
  // the capture and be counted as the module's.
  std::fflush(stdout);
  std::FILE* capture = std::tmpfile();
  ASSERT_NE(capture, nullptr);
  // Keeps a second descriptor for the real output, the only way back to it once dup2 has replaced
  // it.
  const int saved = dup(fileno(stdout));
  ASSERT_GE(saved, 0);
  // The descriptor is redirected, not just the stdio stream, so text written past this program's
  // own stdout buffer is caught too. From here to the restore this body asserts nothing: an early
  // return would leave the output redirected.
  ASSERT_GE(dup2(fileno(capture), fileno(stdout)), 0);
  {
    // The instances live in the inner scope so that their destruction is captured along with the
    // other operations.
    ScopedInstance instance(filterApi()), other(filterApi());
    loadSettingsRecord(filterApi(), instance.get(), SceneRecord("6 1 2 0.5 0.25"));
    saveSettingsRecord(filterApi(), instance.get());
    filterApi().copy(instance.get(), other.get());
    renderWithModule(noiseFrame(9, 13, 6), {4, 3, 9, 0.75, 0.1});
    filterApi().flags();
    filterApi().descriptionLine();
    moduleUnderTest().record().startup();
    ScriptedPanel accepted;
    // The darkness of 150 makes the module show a message, and the later run without panels takes
    // the error path, so the message code is covered as well.
    accepted.set(kThickness, 9).set(kDarkness, 150.0);
    activate(kDefaultSettings, accepted);
    ScriptedPanel panel;
    HostSetup setup;
    setup.panels = false;
    activate(kDefaultSettings, panel, setup);
  }
  // Pushes out what is still buffered while the descriptor points to the capture. After the
  // restore it would go to the real output and be missed.
  std::fflush(stdout);
  dup2(saved, fileno(stdout));
  close(saved);
  // After dup2 both descriptors share one file offset. The position read through the capture has
  // therefore moved by whatever was written to standard output, although nothing was written
  // through the capture itself.
  const long written = std::ftell(capture);
  std::fclose(capture);
  EXPECT_EQ(written, 0L);
}

}  // namespace

// The host's services stand between the module and C++: a service of ours
// that throws reaches the module as a plain return, and the host keeps the
// failure to report.
class ThrowingPresenter : public PanelPresenter {
 public:
  // Called while the module is inside openPanel, so the exception would have to cross the module's
  // frames if the host did not stop it.
  bool present(PanelState&) override { throw std::runtime_error("the terminal went away"); }
};

TEST(HostFirewall, APresenterThatThrowsIsACancelledPanelToTheModule) {
  MessageLog log;
  ThrowingPresenter presenter;
  PanelHost host(presenter);
  ScopedServiceLookup lookup({log.service(), host.service()});
  ScopedInstance instance(filterApi());
  configure(instance.get(), kEdited);
  // The module sees a result of zero, the same as a cancel, so it reports success and keeps the
  // settings.
  EXPECT_EQ(activatePanel(instance.get(), ScopedServiceLookup::lookup()), ActivateOk);
  expectSameSettings(instanceRecordOf(instance.get()), kEdited);
  // The module still destroys its panel, since from its side openPanel returned in the ordinary
  // way.
  EXPECT_EQ(host.livePanels(), 0);
  EXPECT_EQ(host.callbackFailures().count(), 1u);
  // The host puts the name of the service call before the exception's text, so a report says where
  // the failure arose.
  EXPECT_STREQ(host.callbackFailures().first(), "openPanel: the terminal went away");
}

TEST(HostFirewall, AMessageListenerThatThrowsLeavesTheAcceptanceWhole) {
  MessageLog log;
  // Replaces the recording listener used elsewhere with one that fails at the message the darkness
  // rule is about to show.
  log.onMessage([](const HostMessage&) { throw std::runtime_error("no room for the message"); });
  ScriptedPanel panel;
  panel.set(kDarkness, 150.0);
  PanelHost host(panel);
  ScopedServiceLookup lookup({log.service(), host.service()});
  ScopedInstance instance(filterApi());
  configure(instance.get(), kDefaultSettings);
  EXPECT_EQ(activatePanel(instance.get(), ScopedServiceLookup::lookup()), ActivateOk);
  // A darkness of 150 is cut to 100, which is stored as 1 - 1 = 0. The message comes before the
  // values are stored, so this also shows that the module carried on after it.
  EXPECT_EQ(instanceRecordOf(instance.get()).darkFactor, 0.0);
  EXPECT_EQ(log.callbackFailures().count(), 1u);
  EXPECT_STREQ(log.callbackFailures().first(), "message: no room for the message");
}
