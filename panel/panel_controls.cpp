/*
 * Describes the panel's controls as data, so that creating, filling and reading them can loop over
 * one table.
 */
#include "panel_controls.h"

namespace stripewash {

namespace {

// Position n is softenMode n.
const char* const kSoftenChoices[] = {"(None)", "Above", "Below", "Both", nullptr};

}  // namespace

// Rows must keep the order of PanelControlPosition, by which the darkness rule finds its control.
// Each row sets exactly one of the two member pointers.
const PanelControlEntry kPanelControls[kPanelControlCount] = {
    {"Line Thickness:", CONTROL_NUMBER, DescNum, nullptr, &PanelValues::thickness, nullptr},
    {"Line Steps:", CONTROL_NUMBER, DescNum, nullptr, &PanelValues::stepSize, nullptr},
    {"Soften Line:", CONTROL_CHOICE, DescChoice, kSoftenChoices, &PanelValues::softenMode, nullptr},
    {"Darkness of lines %:", CONTROL_REAL, DescFloat, nullptr, nullptr, &PanelValues::darkness},
    {"Boost brightness  %:", CONTROL_REAL, DescFloat, nullptr, nullptr, &PanelValues::boost},
};

}  // namespace stripewash
