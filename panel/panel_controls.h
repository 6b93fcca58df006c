// The five controls of the options panel, in the order they are created,
// shown and read back.
#pragma once

#include <cstdint>

#include <abi/panel_service.h>

namespace stripewash {

// The values as the controls hold them: darkness and boost in percent.
struct PanelValues {
  int32_t thickness = 0;
  int32_t stepSize = 0;
  int32_t softenMode = 0;  // position in the choice list
  double darkness = 0.0;
  double boost = 0.0;
};

enum PanelControlPosition { ControlThickness, ControlSteps, ControlSoften, ControlDarkness, ControlBoost };

struct PanelControlEntry {
  const char* label;
  const char* typeName;
  int32_t descriptorType;
  const char* const* choices;      // DescChoice only: ended by a null pointer
  int32_t PanelValues::*integer;   // the value of a number or choice control, else null
  double PanelValues::*real;       // the value of a real control, else null
};

inline constexpr int kPanelControlCount = 5;

extern const PanelControlEntry kPanelControls[kPanelControlCount];

}  // namespace stripewash
