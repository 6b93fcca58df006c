// The options panel against a panel service whose user enters anything (NaN,
// infinities, the ends of the integer range), that may cancel, fail to
// create the panel or lose a control in either walk, and a host that may
// lack either service. Checked: the module keeps to the service's protocol,
// destroys every panel it creates, shows the instance's values, and leaves
// the instance either as it was or exactly as the two rules make of the
// values read, with their messages in order.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_failure.h"
#include <tests/support/settings_mirror.h>
#include "linked_module.h"
#include <hostkit/message_log.h>
#include <hostkit/panel_host.h>
#include "panel_input.h"
#include <hostkit/service_lookup.h>

namespace {

const char kInfoFirst[] = "Darken Amount can only";
const char kWarningFirst[] = "Thickness exceeded or equalled step size.";
const char kErrorFirst[] = "Unable to activate globalLWPanelServices";

// The five values in the controls, darkness and boost in percent.
struct ControlValues {
  int32_t thickness, steps, soften;
  double darkness, boost;
};

ControlValues shownFor(const Settings& s) {
  return {s.thickness, s.stepSize, s.softenMode, 100.0 - s.darkFactor * 100.0, s.boostFactor * 100.0};
}

// What an accepted panel stores, and the first lines of the messages it
// shows on the way, in order.
Settings acceptedFrom(ControlValues read, std::vector<std::string>& messages) {
  if (read.darkness > 100.0) {
    read.darkness = 100.0;
    messages.push_back(kInfoFirst);
  }
  if (read.thickness >= read.steps) {
    read.thickness = read.steps / 2;
    messages.push_back(kWarningFirst);
  }
  return {read.steps, read.soften, read.thickness, (100.0 - read.darkness) * 0.01, read.boost * 0.01};
}

bool sameReal(double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

bool sameSettings(const Settings& a, const Settings& b) {
  return a.stepSize == b.stepSize && a.softenMode == b.softenMode && a.thickness == b.thickness &&
         sameReal(a.darkFactor, b.darkFactor) && sameReal(a.boostFactor, b.boostFactor);
}

std::string describe(const Settings& s) {
  char text[160];
  std::snprintf(text, sizeof text, "{%d, %d, %d, %a, %a}", s.stepSize, s.softenMode, s.thickness, s.darkFactor,
                s.boostFactor);
  return text;
}

// The user: records what the controls showed, then leaves the answered
// controls holding their answers.
class FuzzUser : public PanelPresenter {
 public:
  explicit FuzzUser(const PanelInput& input) : input_(input) {}

  bool present(PanelState& panel) override {
    ++presentations_;
    shown_.clear();
    for (size_t i = 0; i < panel.controls.size(); ++i) {
      PanelControlState& control = *panel.controls[i];
      shown_.push_back(control);
      if (!(input_.answered & (1u << i))) continue;
      switch (i) {
        case 0: control.intValue = input_.thickness; break;
        case 1: control.intValue = input_.steps; break;
        case 2: control.intValue = input_.soften; break;
        case 3: control.realValue = input_.darkness; break;
        case 4: control.realValue = input_.boost; break;
        default: break;
      }
    }
    return !input_.cancels;
  }

  int presentations() const { return presentations_; }
  const std::vector<PanelControlState>& shown() const { return shown_; }

 private:
  const PanelInput& input_;
  int presentations_ = 0;
  std::vector<PanelControlState> shown_;
};

// Lines of the service's log that show the module breaking its protocol.
bool breaksProtocol(const std::string& call) {
  for (const char* sign : {"unknown", "ignored", "null record", "null descriptor", "entry ", "record type"})
    if (call.find(sign) != std::string::npos) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const PanelInput input = decodePanelInput(data, size);
  const FilterApi& api = linkedFilterApi();
  ScopedInstance instance(api);
  putInstanceRecord(instance.get(), input.instance);
  const Settings before = instanceRecordOf(instance.get());

  MessageLog log;
  FuzzUser user(input);
  PanelHost host(user, input.faults);
  ScopedServiceLookup lookup(
      {input.messagesMissing ? nullptr : log.service(), input.panelsMissing ? nullptr : host.service()});
  const int32_t result = linkedServer(CLASS_IMAGE_FILTER_PANEL)
                             .activate(HOST_INTERFACE_VERSION, ScopedServiceLookup::lookup(), instance.get(), nullptr);
  const Settings after = instanceRecordOf(instance.get());
  const std::string held = describe(before) + " became " + describe(after);

  FUZZ_CHECK(result == ActivateOk || result == ActivateBadService, "activation returned %d", result);
  for (const std::string& call : host.calls()) FUZZ_CHECK(!breaksProtocol(call), "panel service call %s", call.c_str());
  FUZZ_CHECK(host.livePanels() == 0, "%d panels left undestroyed", host.livePanels());
  std::vector<std::string> messages;
  for (const HostMessage& message : log.messages()) messages.push_back(message.firstLine);

  if (input.messagesMissing || input.panelsMissing) {
    FUZZ_CHECK(result == ActivateBadService, "a missing service gave %d", result);
    FUZZ_CHECK(host.calls().empty(), "a missing service, yet the panel service was called");
    FUZZ_CHECK(sameSettings(after, before), "a missing service, yet the instance changed: %s", held.c_str());
    const std::vector<std::string> expected =
        input.messagesMissing ? std::vector<std::string>{} : std::vector<std::string>{kErrorFirst};
    FUZZ_CHECK(messages == expected, "%zu messages for a missing service", messages.size());
    return 0;
  }

  const ControlValues shown = shownFor(before);
  if (user.presentations() > 0) {
    FUZZ_CHECK(user.presentations() == 1, "the panel was opened %d times", user.presentations());
    FUZZ_CHECK(user.shown().size() == 5, "the panel had %zu controls", user.shown().size());
    const std::vector<PanelControlState>& c = user.shown();
    FUZZ_CHECK(c[0].intValue == shown.thickness && c[1].intValue == shown.steps && c[2].intValue == shown.soften &&
                   sameReal(c[3].realValue, shown.darkness) && sameReal(c[4].realValue, shown.boost),
               "shown %d %d %d %a %a for the instance %s", c[0].intValue, c[1].intValue, c[2].intValue,
               c[3].realValue, c[4].realValue, describe(before).c_str());
  }

  const bool faulty = input.faults.createReturnsNull || input.faults.nextControlNullAfter >= 0;
  if (!faulty) {
    FUZZ_CHECK(result == ActivateOk, "a working panel service, yet the activation returned %d", result);
    FUZZ_CHECK(user.presentations() == 1, "a working panel service, yet the panel was not shown");
  }
  if (result != ActivateOk || input.cancels || user.presentations() == 0) {
    FUZZ_CHECK(sameSettings(after, before), "no panel accepted, yet the instance changed: %s", held.c_str());
    if (!faulty) FUZZ_CHECK(messages.empty(), "a cancelled panel showed %zu messages", messages.size());
    return 0;
  }

  ControlValues read = shown;
  if (input.answered & 1) read.thickness = input.thickness;
  if (input.answered & 2) read.steps = input.steps;
  if (input.answered & 4) read.soften = input.soften;
  if (input.answered & 8) read.darkness = input.darkness;
  if (input.answered & 16) read.boost = input.boost;
  std::vector<std::string> expectedMessages;
  const Settings expected = acceptedFrom(read, expectedMessages);
  FUZZ_CHECK(sameSettings(after, expected), "accepted: %s, expected %s", held.c_str(), describe(expected).c_str());
  FUZZ_CHECK(messages == expectedMessages, "accepted with %zu messages, expected %zu", messages.size(),
             expectedMessages.size());
  return 0;
}
