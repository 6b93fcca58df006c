// The options panel as a person sees it in a terminal (ncurses): the title,
// each control's label and value in order, number fields edited in place,
// choices cycled with the arrow keys; Enter accepts, Escape or Ctrl-C
// cancels. A window too small for it says so until it is enlarged. A
// terminal that cannot be drawn on (TERM=dumb) gets line prompts instead.
#pragma once

#include <string>

#include <cstdio>

#include <hostkit/panel_host.h>
#include "line_panel.h"

class TerminalPanel : public PanelPresenter {
 public:
  // Takes over the terminal on standard input and output until the panel
  // is closed, then gives it back as it was.
  bool present(PanelState& panel) override;

  // Why the last panel could not be shown (it then counts as cancelled);
  // empty when it was.
  const std::string& failure() const { return failure_; }

 private:
  std::string failure_;
  LinePanel lines_{stdin, stdout};
};
