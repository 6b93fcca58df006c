// A number control's value as a person reads and types it, for both of the
// terminal's panels: the text shown, and the text typed written back.
#pragma once

#include <hostkit/panel_host.h>

#include <string>

// The value of a number or real control as its field shows it: a real
// rounded to a readable number of decimals.
std::string numberText(const PanelControlState& control);

// Writes text into a number or real control: a whole decimal number within
// 32 bits, or a finite real. False, with what the control needs ("a whole
// number", "a number"), when the text is not one.
bool enterNumber(PanelControlState& control, const std::string& text, std::string& needed);
