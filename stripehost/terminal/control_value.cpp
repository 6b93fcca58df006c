/*
 * Turns a control's value into text and typed text back into a value, leaving the control
 * unchanged when the text is refused.
 */
#include "control_value.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

std::string numberText(const PanelControlState& control) {
  return control.holdsReal() ? panelFieldText(control.realValue) : std::to_string(control.intValue);
}

bool enterNumber(PanelControlState& control, const std::string& text, std::string& needed) {
  char* end = nullptr;
  errno = 0;
  if (control.holdsReal()) {
    const double value = std::strtod(text.c_str(), &end);
    // A real too large, such as 1e999, comes back infinite and is refused; empty text needs its
    // own test, since end then already points at the terminator.
    if (text.empty() || *end != '\0' || !std::isfinite(value)) {
      needed = "a number";
      return false;
    }
    control.realValue = value;
    return true;
  }
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
    needed = "a whole number";
    return false;
  }
  control.intValue = static_cast<int32_t>(value);
  return true;
}
