// The options panel as prompts, one line per control, for a terminal that
// cannot be driven as a screen (TERM=dumb, or a type nobody knows): the
// label and current value are shown, Enter keeps the value, a new one
// replaces it, and the end of input (Ctrl-D) cancels.
#pragma once

#include <cstdio>

#include <hostkit/panel_host.h>

class LinePanel : public PanelPresenter {
 public:
  LinePanel(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}
  bool present(PanelState& panel) override;

 private:
  std::FILE* in_;
  std::FILE* out_;
};
