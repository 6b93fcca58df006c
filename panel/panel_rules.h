// How settings become the panel's values and back, and the two rules an
// accepted panel is held to.
#pragma once

#include <filter/line_settings.h>
#include "panel_controls.h"

namespace stripewash {

// The darkness rule's message, shown through showInfo.
inline constexpr const char* kDarknessCappedFirst = "Darken Amount can only";
inline constexpr const char* kDarknessCappedSecond = "be a maximum of 100%";

// The thickness rule's message, shown through showWarning.
inline constexpr const char* kThicknessFittedFirst = "Thickness exceeded or equalled step size.";
inline constexpr const char* kThicknessFittedSecond = "Thickness Value adjusted to half step size.";

// What the controls show for an instance.
PanelValues shownValues(const LineSettings& settings) noexcept;

// Darkness rule: a darkness above 100 becomes 100. True when it did.
bool capDarkness(PanelValues& values) noexcept;

// Thickness rule: a thickness not below the step size becomes half the step
// size, rounded toward zero. True when it did.
bool fitThickness(PanelValues& values) noexcept;

// The settings an accepted panel stores.
LineSettings acceptedSettings(const PanelValues& values) noexcept;

}  // namespace stripewash
