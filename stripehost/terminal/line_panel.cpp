/*
 * Asks for the controls one after another, repeating a prompt until its answer is empty or fits
 * the control. An answer that fits is written into the control at once, before the next prompt,
 * and the end of input makes present return false.
 */
#include "line_panel.h"

#include <cctype>
#include <string>

#include "control_value.h"

namespace {

bool readLine(std::FILE* in, std::string& line) {
  line.clear();
  for (int c; (c = std::fgetc(in)) != EOF;) {
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  // A last line without a newline still counts as an answer; false means that the input ended with
  // nothing read.
  return !line.empty();
}

std::string lowered(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string shown(const PanelControlState& control) {
  if (control.descriptorType == DescChoice) {
    // A value outside the list has no item to name it, so 7 among four choices is shown as "#7".
    const bool known = control.intValue >= 0 && static_cast<size_t>(control.intValue) < control.choices.size();
    return known ? control.choices[static_cast<size_t>(control.intValue)] : "#" + std::to_string(control.intValue);
  }
  return numberText(control);
}

// The answer written into the control; false with what it needs when it is
// not a value of the control's kind.
bool take(PanelControlState& control, const std::string& answer, std::string& why) {
  if (control.descriptorType != DescChoice) return enterNumber(control, answer, why);
  for (size_t item = 0; item < control.choices.size(); ++item) {
    // Case is ignored, and the position works as well as the name: for the second item, its text
    // or "1" both store 1. The first item that matches wins.
    if (lowered(answer) == lowered(control.choices[item]) || answer == std::to_string(item)) {
      control.intValue = static_cast<int32_t>(item);
      return true;
    }
  }
  why = "one of the items listed, or its position from 0";
  return false;
}

}  // namespace

bool LinePanel::present(PanelState& panel) {
  std::fprintf(out_, "%s\n(Enter keeps a value; end of input, Ctrl-D, cancels)\n", panel.title.c_str());
  for (const auto& control : panel.controls) {
    for (;;) {
      std::string items;
      if (control->descriptorType == DescChoice)
        for (const std::string& item : control->choices) items += (items.empty() ? " " : ", ") + item;
      std::fprintf(out_, "%s%s [%s] ", control->label.c_str(), items.c_str(), shown(*control).c_str());
      // The prompt ends without a newline, so it is flushed to be visible before the read waits.
      std::fflush(out_);
      std::string answer;
      if (!readLine(in_, answer)) {
        std::fputc('\n', out_);
        return false;
      }
      std::string why;
      if (answer.empty() || take(*control, answer, why)) break;
      std::fprintf(out_, "%s needs %s\n", control->label.c_str(), why.c_str());
    }
  }
  return true;
}
