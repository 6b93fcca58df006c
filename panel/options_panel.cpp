#include "options_panel.h"

#include <filter/line_settings.h>
#include "panel_controls.h"
#include "panel_rules.h"
#include <abi/panel_service.h>

namespace stripewash {

namespace {

const char kPanelTitle[] = "Qel Stripewash Filter";
const char kNoPanelsFirst[] = "Unable to activate globalLWPanelServices";
const char kNoPanelsSecond[] = "   Please add plugin lwpanels.p";

// Module-wide, as the panel service expects them: one integer and one real
// record carry every value in and out, one descriptor describes every
// control. Each activation rewrites them before use, so activations must
// not overlap.
PanelValue integerValue = {ValueInteger, 0, 0.0, {}};
PanelValue realValue = {ValueReal, 0, 0.0, {}};
ControlDescriptor descriptor = {};

void addControls(const PanelService& panels, PanelHandle panel) noexcept {
  for (const PanelControlEntry& entry : kPanelControls) {
    descriptor.type = entry.descriptorType;
    if (entry.descriptorType == DescChoice) {
      descriptor.items = entry.choices;
      descriptor.choiceFlag = 0;
    }
    panels.addControl(panel, entry.typeName, &descriptor, entry.label);
  }
}

// Visits the five controls in creation order. False when the service runs
// out of controls first; the controls visited by then were visited.
template <class Visit>
bool walkControls(const PanelService& panels, PanelHandle panel, Visit visit) noexcept {
  PanelControl* control = nullptr;
  for (int position = 0; position < kPanelControlCount; ++position) {
    control = panels.nextControl(panel, control);
    if (control == nullptr) return false;
    visit(*control, position);
  }
  return true;
}

bool showValues(const PanelService& panels, PanelHandle panel, const PanelValues& shown) noexcept {
  return walkControls(panels, panel, [&](PanelControl& control, int position) {
    const PanelControlEntry& entry = kPanelControls[position];
    if (entry.integer != nullptr) {
      integerValue.intValue = shown.*entry.integer;
      control.setValue(&control, AttrValue, &integerValue);
    } else {
      realValue.realValue = shown.*entry.real;
      control.setValue(&control, AttrValue, &realValue);
    }
  });
}

// The darkness rule applies as soon as its control is read, so its message
// comes before the boost is read and before the thickness rule's.
bool readValues(const PanelService& panels, PanelHandle panel, const MessageService& messages,
                PanelValues& read) noexcept {
  return walkControls(panels, panel, [&](PanelControl& control, int position) {
    const PanelControlEntry& entry = kPanelControls[position];
    if (entry.integer != nullptr) {
      control.getValue(&control, AttrValue, &integerValue);
      read.*entry.integer = integerValue.intValue;
    } else {
      control.getValue(&control, AttrValue, &realValue);
      read.*entry.real = realValue.realValue;
    }
    if (position == ControlDarkness && capDarkness(read))
      messages.showInfo(kDarknessCappedFirst, kDarknessCappedSecond);
  });
}

// Everything after the panel exists; it is destroyed by the caller.
int32_t editWithPanel(const PanelService& panels, PanelHandle panel, const MessageService& messages,
                      LineSettings& instance) noexcept {
  addControls(panels, panel);
  if (!showValues(panels, panel, shownValues(instance))) return ActivateBadService;
  if (panels.openPanel(panel, PANEL_OPEN_FLAGS) == 0) return ActivateOk;

  // The instance is written only once all five values are in, so a service
  // that loses a control never leaves it half edited.
  PanelValues read;
  if (!readValues(panels, panel, messages, read)) return ActivateBadService;
  if (fitThickness(read)) messages.showWarning(kThicknessFittedFirst, kThicknessFittedSecond);
  instance = acceptedSettings(read);
  return ActivateOk;
}

}  // namespace

extern "C" int32_t activatePanel(int32_t, LookupService lookup, void* local, void*) noexcept {
  const auto* messages = static_cast<const MessageService*>(lookup(SERVICE_MESSAGES, LOOKUP_MODE_DEFAULT));
  if (messages == nullptr) return ActivateBadService;
  const auto* panels = static_cast<const PanelService*>(lookup(SERVICE_PANELS, LOOKUP_MODE_DEFAULT));
  if (panels == nullptr) {
    messages->showError(kNoPanelsFirst, kNoPanelsSecond);
    return ActivateBadService;
  }

  PanelHandle panel = panels->createPanel(kPanelTitle, PANEL_CREATE_RESERVED);
  if (panel == nullptr) return ActivateBadService;
  const int32_t result = editWithPanel(*panels, panel, *messages, *static_cast<LineSettings*>(local));
  panels->destroyPanel(panel);
  return result;
}

}  // namespace stripewash
