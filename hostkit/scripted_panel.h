// A panel answered without a user: the stand-in host's non-interactive
// panel, and the tests'. It records what each panel showed, puts the given
// values into the controls named by label or position, leaves the others as
// shown, and then accepts or cancels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "panel_host.h"

// A control as the panel showed it, before any answer.
struct ShownControl {
  std::string label;
  std::string typeName;
  int32_t descriptorType = 0;
  std::vector<std::string> choices;
  bool real = false;  // which of the two values the control holds
  int32_t intValue = 0;
  double realValue = 0.0;
};

class ScriptedPanel : public PanelPresenter {
 public:
  // A whole number suits every control (a real control takes it as a real);
  // a real suits a real control, or a number or choice control when it is a
  // whole number within 32 bits. Positions count from 0 in creation order.
  // A later answer for the same control wins.
  ScriptedPanel& set(const std::string& label, int32_t value);
  ScriptedPanel& set(const std::string& label, double value);
  ScriptedPanel& setAt(int position, int32_t value);
  ScriptedPanel& setAt(int position, double value);
  // A choice control takes the position of item in its list.
  ScriptedPanel& choose(const std::string& label, const std::string& item);

  // How the panel is closed; accepted unless cancel() was asked for.
  ScriptedPanel& accept();
  ScriptedPanel& cancel();

  bool present(PanelState& panel) override;

  int presentations() const { return presentations_; }
  // Of the last panel presented.
  const std::string& shownTitle() const { return shownTitle_; }
  const std::vector<ShownControl>& shown() const { return shown_; }
  const ShownControl* shown(const std::string& label) const;  // null when no control bears it
  // Answers the last panel could not take, described ("no control labelled
  // \"Depth:\"", "Line Steps: takes a whole number, not 2.5"); those controls
  // kept what they showed.
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  struct Answer {
    enum Kind { Whole, Real, Item } kind;
    std::string label;  // empty when chosen by position
    int position = -1;
    int32_t whole = 0;
    double real = 0.0;
    std::string item;
  };

  ScriptedPanel& add(Answer answer);
  void apply(const Answer& answer, PanelState& panel);

  std::vector<Answer> answers_;
  bool accept_ = true;
  int presentations_ = 0;
  std::string shownTitle_;
  std::vector<ShownControl> shown_;
  std::vector<std::string> problems_;
};
