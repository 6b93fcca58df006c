/*
 * Answers a panel from a prepared list instead of a user. The set, setAt and choose calls queue
 * answers; present takes a snapshot of the controls, then applies the queue in order and returns
 * how the panel is closed. The queue outlives a presentation, so each further panel gets the same
 * answers, while the snapshot and the problems start afresh.
 */
#include "scripted_panel.h"

#include <cmath>

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

ScriptedPanel& ScriptedPanel::add(Answer answer) {
  answers_.push_back(std::move(answer));
  return *this;
}

// Position -1 marks an answer that is matched by its label.
ScriptedPanel& ScriptedPanel::set(const std::string& label, int32_t value) {
  return add({Answer::Whole, label, -1, value, 0.0, {}});
}

ScriptedPanel& ScriptedPanel::set(const std::string& label, double value) {
  return add({Answer::Real, label, -1, 0, value, {}});
}

ScriptedPanel& ScriptedPanel::setAt(int position, int32_t value) {
  return add({Answer::Whole, {}, position, value, 0.0, {}});
}

ScriptedPanel& ScriptedPanel::setAt(int position, double value) {
  return add({Answer::Real, {}, position, 0, value, {}});
}

ScriptedPanel& ScriptedPanel::choose(const std::string& label, const std::string& item) {
  return add({Answer::Item, label, -1, 0, 0.0, item});
}

ScriptedPanel& ScriptedPanel::accept() {
  accept_ = true;
  return *this;
}

ScriptedPanel& ScriptedPanel::cancel() {
  accept_ = false;
  return *this;
}

// The pointer goes into shown_, which the next present clears, so it must not be kept beyond that.
const ShownControl* ScriptedPanel::shown(const std::string& label) const {
  for (const ShownControl& control : shown_)
    if (control.label == label) return &control;
  return nullptr;
}

bool ScriptedPanel::present(PanelState& panel) {
  ++presentations_;
  shownTitle_ = panel.title;
  shown_.clear();
  problems_.clear();
  for (const auto& control : panel.controls)
    shown_.push_back({control->label, control->typeName, control->descriptorType, control->choices,
                      control->holdsReal(), control->intValue, control->realValue});
  for (const Answer& answer : answers_) apply(answer, panel);
  return accept_;
}

void ScriptedPanel::apply(const Answer& answer, PanelState& panel) {
  PanelControlState* control = nullptr;
  if (answer.position >= 0) {
    if (static_cast<size_t>(answer.position) < panel.controls.size()) control = panel.controls[answer.position].get();
  } else {
    // Among controls with the same label the first takes the answer; the others can be reached
    // only by position.
    for (const auto& candidate : panel.controls)
      if (candidate->label == answer.label) {
        control = candidate.get();
        break;
      }
  }
  if (control == nullptr) {
    problems_.push_back(answer.position >= 0 ? "no control at position " + std::to_string(answer.position)
                                             : "no control labelled " + quoted(answer.label));
    return;
  }

  switch (answer.kind) {
    case Answer::Whole:
      if (control->holdsReal())
        control->realValue = answer.whole;
      else
        control->intValue = answer.whole;
      return;
    case Answer::Real:
      // In a control that holds an integer, 3.0 is stored as 3 and 2.5 becomes a problem. NaN is
      // unequal to itself and an infinity is out of range, so neither reaches the cast, whose
      // result would be undefined.
      if (control->holdsReal()) {
        control->realValue = answer.real;
      } else if (answer.real == std::trunc(answer.real) && answer.real >= INT32_MIN && answer.real <= INT32_MAX) {
        control->intValue = static_cast<int32_t>(answer.real);
      } else {
        problems_.push_back(control->label + " takes a whole number, not " + panelRealText(answer.real));
      }
      return;
    case Answer::Item:
      // The index of the first matching choice becomes the value. A control without choices goes
      // straight to the problem below.
      for (size_t i = 0; i < control->choices.size(); ++i)
        if (control->choices[i] == answer.item) {
          control->intValue = static_cast<int32_t>(i);
          return;
        }
      problems_.push_back(control->label + " has no choice " + quoted(answer.item));
      return;
  }
}
