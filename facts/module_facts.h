// What the host side knows of stripewash's module, in one place: the names a
// host finds it by, the texts it shows, its options panel's controls and its
// default settings. The module keeps its own copies; these are what the host
// side looks for and checks them against, so the host kit itself names no
// module.
#pragma once

#include <cstddef>

// The module file, as it lies beside stripehost.
inline constexpr const char* kModuleFileName = "stripewash.p";
// The name the module's messages are shown under.
inline constexpr const char* kModuleName = "stripewash";

// Both servers bear this name: the filter and its options panel.
inline constexpr const char* kServerName = "Qel_Stripewash";
// What descriptionLine returns.
inline constexpr const char* kDescriptionLine = "Qel Stripewash";
inline constexpr const char* kPanelTitle = "Qel Stripewash Filter";

// The panel's controls in creation order, and their labels.
enum PanelControlIndex : size_t { kThicknessControl, kStepsControl, kSoftenControl, kDarknessControl, kBoostControl };
inline constexpr size_t kPanelControlCount = 5;
inline constexpr const char* kPanelLabels[kPanelControlCount] = {
    "Line Thickness:", "Line Steps:", "Soften Line:", "Darkness of lines %:", "Boost brightness  %:"};

// The items of "Soften Line:", in order: softenMode is the position.
inline constexpr size_t kSoftenItemCount = 4;
inline constexpr const char* kSoftenItems[kSoftenItemCount] = {"(None)", "Above", "Below", "Both"};

// A fresh instance's settings as save writes them: step size, soften mode,
// thickness, darkness factor, boost factor.
inline constexpr const char* kDefaultSettingsText = "4 3 1 0.75 0";
