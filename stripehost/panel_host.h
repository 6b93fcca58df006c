// The host's panel service, "LWPanelServices": keeps each panel the module
// builds and hands it to a presenter (a terminal, or a script) to show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../panel/panel_service.h"

// One control as the module added it, with its current value.
struct PanelControlState {
  PanelControl control;  // what the module holds; hostData points back here
  std::string typeName;  // "NumControl", "ChoiceControl", "FloatControl"
  std::string label;
  int32_t descriptorType = 0;         // DescNum, DescFloat or DescChoice
  std::vector<std::string> choices;   // DescChoice only, copied at addControl
  int32_t intValue = 0;               // number and choice controls
  double realValue = 0.0;             // real controls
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
};

class PanelHost {
 public:
  explicit PanelHost(PanelPresenter& presenter, PanelFaults faults = {});
  ~PanelHost();
  PanelHost(const PanelHost&) = delete;
  PanelHost& operator=(const PanelHost&) = delete;

  // The service table lookupService hands out; valid while this lives.
  const PanelService* service() const { return &service_; }

  // Every call the module made, one line each, in order, e.g.
  // "createPanel(Qel Stripewash Filter)", "addControl(NumControl, 2, Line Thickness:)",
  // "nextControl(0)", "setValue(1, 4, int 1)", "openPanel(3)", "getValue(1, 4)", "destroyPanel".
  const std::vector<std::string>& calls() const { return calls_; }

  // Panels created and not yet destroyed.
  int livePanels() const;

 private:
  PanelService service_{};
  PanelPresenter& presenter_;
  PanelFaults faults_;
  std::vector<std::string> calls_;
  std::vector<std::unique_ptr<PanelState>> panels_;
  friend struct PanelHostCalls;
};
