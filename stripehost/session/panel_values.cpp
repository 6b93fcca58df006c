/*
 * Enters each value that was given into the panel control with the matching label, leaves the
 * controls of absent values untouched, and then accepts the panel.
 */
#include "panel_values.h"

#include <facts/module_facts.h>

#include <iterator>

static_assert(std::size(kSoftenWords) == kSoftenItemCount, "a word for each item of \"Soften Line:\"");

namespace {

// The result may point into word itself, so word must outlive its use; answerPanel passes the
// string held in values, which does.
const char* softenItem(const std::string& word) {
  for (size_t item = 0; item < kSoftenItemCount; ++item)
    if (word == kSoftenWords[item]) return kSoftenItems[item];
  return word.c_str();  // no such item: the panel says so
}

}  // namespace

void answerPanel(const PanelValues& values, ScriptedPanel& panel) {
  if (values.thickness) panel.set(kPanelLabels[kThicknessControl], *values.thickness);
  if (values.steps) panel.set(kPanelLabels[kStepsControl], *values.steps);
  if (values.soften) panel.choose(kPanelLabels[kSoftenControl], softenItem(*values.soften));
  if (values.darkness) panel.set(kPanelLabels[kDarknessControl], *values.darkness);
  if (values.boost) panel.set(kPanelLabels[kBoostControl], *values.boost);
  panel.accept();
}
