/*
 * Answers a module's panel calls through a table of plain functions. Each call finds the host
 * current on its thread, works on that host's panels and logs itself as a line of text in calls_.
 * Panels own their controls, and what the module holds are bare addresses of both, which are
 * searched for on each call rather than followed. Values set before openPanel are in the state the
 * presenter receives, and getValue reads that same state afterwards. The faults given at
 * construction change some of the answers.
 */
#include "panel_host.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "callback_guard.h"

namespace {

// The table's functions carry no context, so this names the host they serve. Hosts on one thread
// nest: each keeps the one before it in outer_ and puts it back when it ends.
thread_local PanelHost* currentHost = nullptr;

// A choice list without its null end must not run the host off its memory.
constexpr size_t kMostChoices = 256;

std::string text(const char* value) { return value != nullptr ? value : "(null)"; }

// Positions count from 1 within a panel, so controls of two panels can share a name in the log.
std::string controlName(const PanelControlState* state) {
  return state != nullptr ? std::to_string(state->position) : "unknown";
}

std::string valueText(const PanelControlState& state) {
  return state.holdsReal() ? "real " + panelRealText(state.realValue) : "int " + std::to_string(state.intValue);
}

}  // namespace

std::string panelRealText(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Fixed decimals for ordinary numbers. Infinities, NaN and magnitudes from 1e15 up take the
// shortest form instead, which also bounds the digits before the point that the buffer has to
// hold.
std::string panelFieldText(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e15) return panelRealText(value);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", kFieldDecimals, value);
  // Trimming relies on a decimal point being present, so kFieldDecimals must be at least 1: the
  // point is what stops the loop from eating the zeros of a whole number such as 100.
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  // A whole number has lost all its decimals by now: 2.00 became "2." and ends as "2".
  if (text.back() == '.') text.pop_back();
  // A tiny negative value rounds to zero but keeps its sign, and would show as "-0".
  return text == "-0" ? "0" : text;
}

// The table's entries: plain functions that find the current host.
struct PanelHostCalls {
  // The handle is the address of the PanelState itself. It stays good while panels_ grows, because
  // the vector moves only the owning pointers.
  static PanelHandle createPanelBody(const char* title, int32_t word) {
    PanelHost* host = currentHost;
    if (host == nullptr) return nullptr;
    std::string line = "createPanel(" + text(title) + ", " + std::to_string(word) + ")";
    if (host->faults_.createReturnsNull) {
      host->calls_.push_back(line + " -> null");
      return nullptr;
    }
    host->calls_.push_back(line);
    auto panel = std::make_unique<PanelState>();
    panel->title = text(title);
    host->panels_.push_back(std::move(panel));
    return host->panels_.back().get();
  }

  // Erasing the entry frees the panel with its controls, so the handle and every control pointer
  // obtained from it end here.
  static void destroyPanelBody(PanelHandle handle) {
    PanelHost* host = currentHost;
    if (host == nullptr) return;
    auto found = std::find_if(host->panels_.begin(), host->panels_.end(),
                              [&](const std::unique_ptr<PanelState>& panel) { return panel.get() == handle; });
    if (found == host->panels_.end()) {
      host->calls_.push_back("destroyPanel(unknown panel)");
      return;
    }
    host->calls_.push_back("destroyPanel");
    host->panels_.erase(found);
  }

  // A cancelled panel and an unknown handle both answer 0; only the log tells them apart. An
  // accepted one answers faults_.acceptedResult, whatever that is set to.
  static int32_t openPanelBody(PanelHandle handle, int32_t flags) {
    PanelHost* host = currentHost;
    if (host == nullptr) return 0;
    PanelState* panel = host->findPanel(handle);
    if (panel == nullptr) {
      host->calls_.push_back("openPanel(unknown panel, " + std::to_string(flags) + ") -> 0");
      return 0;
    }
    const bool accepted = host->presenter_.present(*panel);
    const int32_t result = accepted ? host->faults_.acceptedResult : 0;
    // Logged after the presenter returns, so calls made while the panel is shown stand before this
    // line.
    host->calls_.push_back("openPanel(" + std::to_string(flags) + ") -> " + std::to_string(result));
    return result;
  }

  static PanelControl* addControlBody(PanelHandle handle, const char* typeName, ControlDescriptor* descriptor,
                                      const char* label) {
    PanelHost* host = currentHost;
    if (host == nullptr) return nullptr;
    PanelState* panel = host->findPanel(handle);
    if (panel == nullptr || descriptor == nullptr) {
      host->calls_.push_back("addControl(" + text(typeName) + ", " +
                             (panel == nullptr ? "unknown panel" : "null descriptor") + ", " + text(label) +
                             ") -> null");
      return nullptr;
    }
    auto state = std::make_unique<PanelControlState>();
    // The state is on the heap and only its unique_ptr moves below, so this pointer and the
    // address returned at the end hold until the panel is destroyed.
    state->control.hostData = state.get();
    state->control.getValue = &PanelHostCalls::getValue;
    state->control.setValue = &PanelHostCalls::setValue;
    state->position = static_cast<int>(panel->controls.size()) + 1;
    state->typeName = text(typeName);
    state->label = text(label);
    state->descriptorType = descriptor->type;
    // The log shows the descriptor type, and for a choice control its choices and flag: items Red
    // and Blue with flag 0 add " [Red|Blue] 0".
    std::string described = std::to_string(descriptor->type);
    // The module rewrites the descriptor for its next control: take the
    // choices now, and read them only for a choice control.
    if (descriptor->type == DescChoice) {
      state->choiceFlag = descriptor->choiceFlag;
      described += " [";
      for (size_t i = 0; descriptor->items != nullptr && i < kMostChoices && descriptor->items[i] != nullptr; ++i) {
        state->choices.emplace_back(descriptor->items[i]);
        described += (i == 0 ? "" : "|") + state->choices.back();
      }
      described += "] " + std::to_string(descriptor->choiceFlag);
    }
    host->calls_.push_back("addControl(" + state->typeName + ", " + described + ", " + state->label + ")");
    panel->controls.push_back(std::move(state));
    return &panel->controls.back()->control;
  }

  // A null control starts a new walk and gets the panel's first control; any other gets the one
  // after it, and null ends the walk.
  static PanelControl* nextControlBody(PanelHandle handle, PanelControl* control) {
    PanelHost* host = currentHost;
    if (host == nullptr) return nullptr;
    PanelState* panel = host->findPanel(handle);
    // findControl looks through all panels, so a control of another panel is logged by its
    // position there, although the search below will not find it in this one.
    std::string line =
        "nextControl(" + (control == nullptr ? std::string("0") : controlName(host->findControl(control)));
    if (panel == nullptr) {
      host->calls_.push_back(line + ", unknown panel) -> null");
      return nullptr;
    }
    size_t next = 0;
    if (control == nullptr) {
      // Walks are counted per host, across all its panels, and nextControlFaultWalk is compared
      // with this count.
      ++host->walk_;
      host->walkedInThisWalk_ = 0;
    } else {
      auto found = std::find_if(panel->controls.begin(), panel->controls.end(),
                                [&](const std::unique_ptr<PanelControlState>& c) { return &c->control == control; });
      // A control not in this panel gives the index past the end, so the answer is null. The first
      // control, at index 0, gives 1.
      next = found == panel->controls.end() ? panel->controls.size()
                                            : static_cast<size_t>(found - panel->controls.begin()) + 1;
    }
    const PanelFaults& faults = host->faults_;
    // With nextControlNullAfter at 2, a walk hands out two controls and the third call gets null;
    // 0 fails the first call, and a negative number turns the fault off. nextControlFaultWalk
    // limits it to the walk of that number, 0 meaning every walk.
    const bool faulted = faults.nextControlNullAfter >= 0 && host->walkedInThisWalk_ >= faults.nextControlNullAfter &&
                         (faults.nextControlFaultWalk == 0 || faults.nextControlFaultWalk == host->walk_);
    if (faulted || next >= panel->controls.size()) {
      host->calls_.push_back(line + ") -> null");
      return nullptr;
    }
    // Only controls handed out are counted, so once a walk has faulted it keeps answering null
    // until a new one starts.
    ++host->walkedInThisWalk_;
    PanelControlState& found = *panel->controls[next];
    host->calls_.push_back(line + ") -> " + std::to_string(found.position));
    return &found.control;
  }

  // The control's own kind, not the record's type, decides which field is read. A record of
  // another type is still taken, and the log notes its type.
  static int32_t setValueBody(PanelControl* control, int32_t attribute, PanelValue* value) {
    PanelHost* host = currentHost;
    if (host == nullptr) return 0;
    PanelControlState* state = host->findControl(control);
    std::string line = "setValue(" + controlName(state) + ", " + std::to_string(attribute) + ", ";
    if (state == nullptr || attribute != AttrValue || value == nullptr) {
      // A null record is logged as "null" even when the control is unknown or the attribute is
      // another one.
      host->calls_.push_back(line + (value == nullptr ? "null" : "ignored") + ")");
      return 0;
    }
    // The value is taken out now: the module reuses the record at once.
    if (state->holdsReal())
      state->realValue = value->realValue;
    else
      state->intValue = value->intValue;
    line += valueText(*state);
    const int32_t expectedType = state->holdsReal() ? ValueReal : ValueInteger;
    if (value->type != expectedType) line += " (record type " + std::to_string(value->type) + ")";
    host->calls_.push_back(line + ")");
    return 1;
  }

  // Fills only the field that matches the control's kind and leaves the record's type as the
  // caller set it. On a 0 result the record is untouched.
  static int32_t getValueBody(PanelControl* control, int32_t attribute, PanelValue* value) {
    PanelHost* host = currentHost;
    if (host == nullptr) return 0;
    PanelControlState* state = host->findControl(control);
    std::string line = "getValue(" + controlName(state) + ", " + std::to_string(attribute) + ")";
    if (state == nullptr || attribute != AttrValue || value == nullptr) {
      host->calls_.push_back(line + (value == nullptr ? " -> null record" : " -> ignored"));
      return 0;
    }
    if (state->holdsReal())
      value->realValue = state->realValue;
    else
      value->intValue = state->intValue;
    host->calls_.push_back(line + " -> " + valueText(*state));
    return 1;
  }

  // The table's entries: each runs its body behind the firewall.
  static PanelHandle createPanel(const char* title, int32_t word) noexcept {
    // Checked before the guard as well as in the body, because the guard is handed the current
    // host's failures_. The null handle is the answer when the body fails.
    if (currentHost == nullptr) return nullptr;
    return guardedCallback(currentHost->failures_, "createPanel", static_cast<PanelHandle>(nullptr),
                           [&] { return createPanelBody(title, word); });
  }

  static void destroyPanel(PanelHandle handle) noexcept {
    if (currentHost != nullptr)
      guardedCallback(currentHost->failures_, "destroyPanel", [&] { destroyPanelBody(handle); });
  }

  static int32_t openPanel(PanelHandle handle, int32_t flags) noexcept {
    if (currentHost == nullptr) return 0;
    // A presenter that throws ends here, and the module gets 0, the same answer as for a cancelled
    // panel.
    return guardedCallback(currentHost->failures_, "openPanel", static_cast<int32_t>(0),
                           [&] { return openPanelBody(handle, flags); });
  }

  static PanelControl* addControl(PanelHandle handle, const char* typeName, ControlDescriptor* descriptor,
                                  const char* label) noexcept {
    if (currentHost == nullptr) return nullptr;
    return guardedCallback(currentHost->failures_, "addControl", static_cast<PanelControl*>(nullptr),
                           [&] { return addControlBody(handle, typeName, descriptor, label); });
  }

  static PanelControl* nextControl(PanelHandle handle, PanelControl* control) noexcept {
    if (currentHost == nullptr) return nullptr;
    return guardedCallback(currentHost->failures_, "nextControl", static_cast<PanelControl*>(nullptr),
                           [&] { return nextControlBody(handle, control); });
  }

  static int32_t setValue(PanelControl* control, int32_t attribute, PanelValue* value) noexcept {
    if (currentHost == nullptr) return 0;
    return guardedCallback(currentHost->failures_, "setValue", static_cast<int32_t>(0),
                           [&] { return setValueBody(control, attribute, value); });
  }

  static int32_t getValue(PanelControl* control, int32_t attribute, PanelValue* value) noexcept {
    if (currentHost == nullptr) return 0;
    return guardedCallback(currentHost->failures_, "getValue", static_cast<int32_t>(0),
                           [&] { return getValueBody(control, attribute, value); });
  }

  // Entries the module is not meant to call; a call is logged, not crashed on.
  template <int Entry>
  static int32_t unusedEntry() noexcept {
    // Each Entry number makes a function of its own, which is how the log can say which slot was
    // called, as in "entry 5 called".
    if (currentHost != nullptr)
      guardedCallback(currentHost->failures_, "unused entry",
                      [] { currentHost->calls_.push_back("entry " + std::to_string(Entry) + " called"); });
    return 0;
  }
};

// outer_ takes the previous host before the last line of the body replaces it; swapping the two
// would make the host its own outer one.
PanelHost::PanelHost(PanelPresenter& presenter, PanelFaults faults)
    : presenter_(presenter), faults_(faults), outer_(currentHost) {
  service_.createPanel = &PanelHostCalls::createPanel;
  service_.destroyPanel = &PanelHostCalls::destroyPanel;
  service_.openPanel = &PanelHostCalls::openPanel;
  // Slot i logs itself as entry i + 4, so the numbers here must move with the slots.
  service_.hostEntries[0] = reinterpret_cast<void*>(&PanelHostCalls::unusedEntry<4>);
  service_.hostEntries[1] = reinterpret_cast<void*>(&PanelHostCalls::unusedEntry<5>);
  service_.hostEntries[2] = reinterpret_cast<void*>(&PanelHostCalls::unusedEntry<6>);
  service_.hostEntries[3] = reinterpret_cast<void*>(&PanelHostCalls::unusedEntry<7>);
  service_.hostEntries[4] = reinterpret_cast<void*>(&PanelHostCalls::unusedEntry<8>);
  service_.addControl = &PanelHostCalls::addControl;
  service_.nextControl = &PanelHostCalls::nextControl;
  currentHost = this;
}

// Hosts must end in the reverse order of their construction, on the thread that made them;
// otherwise currentHost would be left naming a host that is gone.
PanelHost::~PanelHost() { currentHost = outer_; }

// Compares addresses only, so a handle that was destroyed or never issued is not dereferenced.
PanelState* PanelHost::findPanel(PanelHandle panel) const {
  for (const auto& state : panels_)
    if (state.get() == panel) return state.get();
  return nullptr;
}

// setValue and getValue are given no panel, so the controls of all panels are searched.
PanelControlState* PanelHost::findControl(const PanelControl* control) const {
  if (control == nullptr) return nullptr;
  for (const auto& panel : panels_)
    for (const auto& state : panel->controls)
      if (&state->control == control) return state.get();
  return nullptr;
}
