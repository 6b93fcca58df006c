// The labels of the module's five panel controls and the items of its
// choice control, as its panel shows them; hosts answer the controls by them.
#pragma once

inline constexpr const char* kThicknessLabel = "Line Thickness:";
inline constexpr const char* kStepsLabel = "Line Steps:";
inline constexpr const char* kSoftenLabel = "Soften Line:";
inline constexpr const char* kDarknessLabel = "Darkness of lines %:";
inline constexpr const char* kBoostLabel = "Boost brightness  %:";
