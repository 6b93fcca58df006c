// The host's panel service, "LWPanelServices": keeps each panel the module
// builds, logs every call the module makes, and hands the panel to a
// presenter (a terminal, or a script) to show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <abi/panel_service.h>

#include "callback_guard.h"

// One control as the module added it, with its current value.
struct PanelControlState {
  PanelControl control;  // what the module holds; hostData points back here
  int position = 0;      // 1 for the first control of its panel
  std::string typeName;  // "NumControl", "ChoiceControl", "FloatControl"
  std::string label;
  int32_t descriptorType = 0;        // DescNum, DescFloat or DescChoice
  std::vector<std::string> choices;  // DescChoice only, copied at addControl
  int32_t choiceFlag = 0;            // DescChoice only
  int32_t intValue = 0;              // number and choice controls
  double realValue = 0.0;            // real controls

  // A DescFloat control holds a real; every other one an integer.
  bool holdsReal() const { return descriptorType == DescFloat; }
};

struct PanelState {
  std::string title;
  std::vector<std::unique_ptr<PanelControlState>> controls;
};

// Shows a panel modally and lets the user change its controls' values in
// place; returns true when the user accepted, false when cancelled.
class PanelPresenter {
 public:
  virtual ~PanelPresenter() = default;
  virtual bool present(PanelState& panel) = 0;
};

// Faults a test or the validator can ask the service for.
struct PanelFaults {
  bool createReturnsNull = false;
  int nextControlNullAfter = -1;  // nextControl returns null once this many controls were walked in one walk; -1 never
  int nextControlFaultWalk = 0;   // the walk that fault hits, 1 for the first (a walk starts at nextControl(null)); 0 every walk
  int32_t acceptedResult = 1;     // what openPanel returns when the user accepts: any non-zero value means accepted
};

// The service's calls carry no context, so they go to the PanelHost that is
// current on the calling thread: the one constructed last and still alive.
// Panels and controls the module names are checked against it; an unknown
// one is logged and ignored.
class PanelHost {
 public:
  explicit PanelHost(PanelPresenter& presenter, PanelFaults faults = {});
  ~PanelHost();  // also releases panels the module never destroyed
  PanelHost(const PanelHost&) = delete;
  PanelHost& operator=(const PanelHost&) = delete;

  // The service table lookupService hands out; valid while this lives.
  const PanelService* service() const { return &service_; }

  // Every call the module made, one line each, in order; controls are named
  // by their position, a null control by 0:
  //   "createPanel(Qel Stripewash Filter, 0)"
  //   "addControl(NumControl, 2, Line Thickness:)"
  //   "addControl(ChoiceControl, 9 [(None)|Above|Below|Both] 0, Soften Line:)"
  //   "nextControl(0) -> 1", "nextControl(5) -> null"
  //   "setValue(1, 4, int 1)", "setValue(4, 4, real 25)"
  //   "openPanel(3) -> 1"
  //   "getValue(1, 4) -> int 1"
  //   "destroyPanel"
  const std::vector<std::string>& calls() const { return calls_; }

  // Adds a line of the caller's own to the log, e.g. a message the module
  // showed between two panel calls.
  void note(std::string line) { calls_.push_back(std::move(line)); }

  // Panels created and not yet destroyed.
  int livePanels() const { return static_cast<int>(panels_.size()); }

  // Calls the service could not serve (no memory, a presenter that threw):
  // each returned its safe value to the module instead.
  const CallbackFailures& callbackFailures() const { return failures_; }

 private:
  PanelState* findPanel(PanelHandle panel) const;
  PanelControlState* findControl(const PanelControl* control) const;

  PanelService service_{};
  PanelPresenter& presenter_;
  PanelFaults faults_;
  PanelHost* outer_;
  std::vector<std::string> calls_;
  std::vector<std::unique_ptr<PanelState>> panels_;
  int walk_ = 0;            // walks started so far
  int walkedInThisWalk_ = 0;
  CallbackFailures failures_;
  friend struct PanelHostCalls;
};

// A real as the log and the presenters print it: the shortest text that
// reads back as the same double ("25", "12.5", "0.1").
std::string panelRealText(double value);

// A real as a host's float field shows it to a person: at most
// kFieldDecimals decimals, trailing zeros dropped ("44" for
// 43.99999999999999, "0.1" for 0.09999999999999432). The control keeps its
// exact value; only the text is rounded. Values too large for plain
// decimals are shown as panelRealText shows them.
inline constexpr int kFieldDecimals = 4;
std::string panelFieldText(double value);
