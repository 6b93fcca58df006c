#include "terminal_panel.h"

#include <curses.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <stripehost/process/interrupts.h>

#include "control_value.h"
#include "panel_keys.h"

namespace {

// Both the width shown between a number's brackets and the length at which typing stops. A value's
// own text may start out longer; it is then shown whole and can only be shortened.
constexpr int kFieldWidth = 16;
constexpr int kEscape = 27;
constexpr int kControlC = 3;
constexpr const char* kHelp[] = {
    "Up/Down, Tab: next field",
    "Left/Right: change choice or move in a number",
    "Enter: accept   Esc, Ctrl-C: cancel",
};

bool isChoice(const PanelControlState& control) { return control.descriptorType == DescChoice; }

// A control's value as the person edits it: the text of a number field, or
// the position of a choice.
struct Field {
  PanelControlState* control;
  std::string text;
  size_t cursor = 0;
  int32_t choice = 0;
  std::string shown;  // the text the field opened with
};

Field fieldFor(PanelControlState& control) {
  Field field{&control, {}, 0, 0, {}};
  if (isChoice(control)) {
    field.choice = control.intValue;
  } else {
    field.text = field.shown = numberText(control);
    field.cursor = field.text.size();
  }
  return field;
}

// The field's value written into its control; false with a reason when the
// text is not a value of the control's kind.
bool store(Field& field, std::string& why) {
  PanelControlState& control = *field.control;
  if (isChoice(control)) {
    control.intValue = field.choice;
    return true;
  }
  // A field left as it opened keeps the exact value, not its rounded text.
  if (field.text == field.shown) return true;
  std::string needed;
  if (enterNumber(control, field.text, needed)) return true;
  why = control.label + " needs " + needed;
  return false;
}

class Screen {
 public:
  Screen(const PanelState& panel, std::vector<Field>& fields) : panel_(panel), fields_(fields) {
    for (const Field& field : fields)
      labelWidth_ = std::max(labelWidth_, static_cast<int>(field.control->label.size()));
  }

  // The rows and columns the panel needs, status line included.
  int rowsNeeded() const { return 5 + static_cast<int>(fields_.size()) + static_cast<int>(std::size(kHelp)) + 2; }
  int columnsNeeded() const {
    int widest = 2 + static_cast<int>(panel_.title.size());
    for (const char* line : kHelp) widest = std::max(widest, 2 + static_cast<int>(std::strlen(line)));
    // A field row takes the margins, the label, 16 characters and the brackets, and one more
    // column stays spare. With 12-character labels that is 35, less than the 47 of the longest
    // help line, so the panel asks for 48 columns.
    return std::max(widest, 4 + labelWidth_ + kFieldWidth + 3) + 1;
  }
  bool fits() const { return LINES >= rowsNeeded() && COLS >= columnsNeeded(); }

  // Said instead of the panel until the window is made large enough; the
  // panel comes back at once when it is.
  // Each line in the longest of its forms that fits, so the size needed
  // survives the narrowest window; the heading goes first when the window
  // is too short for all of them.
  void drawTooSmall() const {
    erase();
    const std::string needed = std::to_string(columnsNeeded()) + " x " + std::to_string(rowsNeeded());
    const std::string is = std::to_string(COLS) + " x " + std::to_string(LINES);
    const auto tight = [](std::string size) { return size.erase(size.find(' '), 1).erase(size.find(' '), 1); };
    std::vector<std::vector<std::string>> lines = {
        {"Window too small for the panel", "Window too small", "Too small"},
        {"the panel needs " + needed, "needs " + needed, "needs " + tight(needed), tight(needed)},
        {"the window is " + is, "is " + is, "is " + tight(is), tight(is)},
        {"Esc: cancel", "Esc"},
    };
    if (LINES < static_cast<int>(lines.size())) lines.erase(lines.begin());
    const size_t width = static_cast<size_t>(std::max(0, COLS - 1));
    for (int row = 0; row < static_cast<int>(lines.size()) && row < LINES; ++row) {
      const std::vector<std::string>& forms = lines[static_cast<size_t>(row)];
      const auto fitting =
          std::find_if(forms.begin(), forms.end(), [&](const std::string& form) { return form.size() <= width; });
      const std::string& shown = fitting != forms.end() ? *fitting : forms.back();
      mvaddnstr(row, 0, shown.c_str(), static_cast<int>(width));
    }
    curs_set(0);
    refresh();
  }

  void draw(size_t selected, const std::string& status) const {
    if (!fits()) {
      drawTooSmall();
      return;
    }
    erase();
    attron(A_BOLD);
    mvaddstr(1, 2, panel_.title.c_str());
    attroff(A_BOLD);
    mvhline(2, 2, '-', static_cast<int>(panel_.title.size()));
    int cursorRow = 0, cursorColumn = 0;
    for (size_t i = 0; i < fields_.size(); ++i) {
      const Field& field = fields_[i];
      const int row = 4 + static_cast<int>(i);
      const int column = 4 + labelWidth_;
      // Labels are aligned to the right, so that they all end two columns before the values begin.
      mvaddstr(row, 2 + labelWidth_ - static_cast<int>(field.control->label.size()), field.control->label.c_str());
      if (i == selected) attron(A_REVERSE);
      mvaddstr(row, column, isChoice(*field.control) ? choiceText(field).c_str() : numberText(field).c_str());
      if (i == selected) attroff(A_REVERSE);
      if (i == selected) {
        cursorRow = row;
        // The extra 1 steps over the opening bracket.
        cursorColumn = column + 1 + static_cast<int>(field.cursor);
      }
    }
    // With five fields, rows 4 to 8 hold them, the help takes 10 to 12 and the status 14, which is
    // the last of the 15 rows that rowsNeeded asks for.
    const int footer = 5 + static_cast<int>(fields_.size());
    for (size_t line = 0; line < std::size(kHelp); ++line) mvaddstr(footer + static_cast<int>(line), 2, kHelp[line]);
    if (!status.empty()) {
      attron(A_BOLD);
      mvaddnstr(footer + static_cast<int>(std::size(kHelp)) + 1, 2, status.c_str(), COLS - 3);
      attroff(A_BOLD);
    }
    const bool onNumber = selected < fields_.size() && !isChoice(*fields_[selected].control);
    curs_set(onNumber ? 1 : 0);
    // Has to come after all drawing, because each output call moves the cursor too.
    if (onNumber) move(cursorRow, cursorColumn);
    refresh();
  }

 private:
  static std::string numberText(const Field& field) {
    std::string text = field.text;
    // Padding keeps the closing bracket in place while the number grows or shrinks.
    if (text.size() < kFieldWidth) text.append(kFieldWidth - text.size(), ' ');
    return "[" + text + "]";
  }

  static std::string choiceText(const Field& field) {
    const std::vector<std::string>& items = field.control->choices;
    const bool known = field.choice >= 0 && static_cast<size_t>(field.choice) < items.size();
    std::string text = known ? items[static_cast<size_t>(field.choice)] : "#" + std::to_string(field.choice);
    return "< " + text + " >";
  }

  const PanelState& panel_;
  const std::vector<Field>& fields_;
  int labelWidth_ = 0;
};

void cycle(Field& field, int by) {
  const auto count = static_cast<int32_t>(field.control->choices.size());
  if (count == 0) return;
  // A position outside the list counts as the first item, so one step to the right from there
  // gives item 1.
  const int32_t from = field.choice >= 0 && field.choice < count ? field.choice : 0;
  // In C++ the remainder of a negative number is negative, so count is added before the second
  // remainder: from 0 by -1 among 4 items gives -1, then 3.
  field.choice = ((from + by) % count + count) % count;
}

// Judges single characters, not their order: "1-2" can be typed and is refused only by enterNumber
// when the panel is accepted.
bool isNumberKey(int key, bool real) {
  if (key >= '0' && key <= '9') return true;
  if (key == '-' || key == '+') return true;
  return real && (key == '.' || key == 'e' || key == 'E');
}

// Edits a number field; false with the reason when the key is not an edit.
bool edit(Field& field, int key, std::string& why) {
  std::string& text = field.text;
  switch (key) {
    // At the start 0 is subtracted, since the unsigned cursor would otherwise wrap to a huge
    // position.
    case KEY_LEFT: field.cursor -= field.cursor > 0 ? 1 : 0; return true;
    case KEY_RIGHT: field.cursor += field.cursor < text.size() ? 1 : 0; return true;
    case KEY_HOME: field.cursor = 0; return true;
    case KEY_END: field.cursor = text.size(); return true;
    // Terminals differ in what Backspace sends: the curses key, DEL (127) or Ctrl-H (8).
    case KEY_BACKSPACE: case 127: case 8:
      // The cursor moves back first, so the character before it goes: with the cursor after the 2
      // in "123", "13" remains and the cursor stands after the 1.
      if (field.cursor > 0) text.erase(--field.cursor, 1);
      return true;
    case KEY_DC:
      if (field.cursor < text.size()) text.erase(field.cursor, 1);
      return true;
    default: break;
  }
  if (!isNumberKey(key, field.control->holdsReal())) {
    why = field.control->label + (field.control->holdsReal() ? " takes digits, a sign, a point and an exponent"
                                                              : " takes digits and a sign");
    return false;
  }
  if (text.size() >= kFieldWidth) {
    why = field.control->label + " is full (" + std::to_string(kFieldWidth) + " characters)";
    return false;
  }
  text.insert(field.cursor++, 1, static_cast<char>(key));
  return true;
}

}  // namespace

bool TerminalPanel::present(PanelState& panel) {
  std::vector<Field> fields;
  for (const auto& control : panel.controls) fields.push_back(fieldFor(*control));

  failure_.clear();
  // A terminal that cannot be drawn on still takes lines.
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0' || std::strcmp(type, "dumb") == 0) return lines_.present(panel);
  SCREEN* terminal = newterm(nullptr, stdout, stdin);
  if (terminal == nullptr) return lines_.present(panel);
  // SIGTERM, SIGHUP (and SIGINT, should one come) end the process with
  // the terminal given back as it was.
  const InterruptCleanup restore([] { endwin(); });
  set_escdelay(25);
  raw();  // Ctrl-C reaches the panel as a key and cancels it
  noecho();
  keypad(stdscr, TRUE);

  const Screen screen(panel, fields);
  size_t selected = 0;
  std::string status;
  bool accepted = false;
  for (bool open = true; open;) {
    screen.draw(selected, status);
    status.clear();
    const int key = readPanelKey(status);
    Field* field = selected < fields.size() ? &fields[selected] : nullptr;
    switch (key) {
      case KEY_UP: case KEY_BTAB:
        if (!fields.empty()) selected = (selected + fields.size() - 1) % fields.size();
        break;
      case KEY_DOWN: case '\t':
        if (!fields.empty()) selected = (selected + 1) % fields.size();
        break;
      case '\n': case '\r': case KEY_ENTER: {
        if (!screen.fits()) break;
        accepted = true;
        for (size_t i = 0; i < fields.size() && accepted; ++i) {
          if (!store(fields[i], status)) {
            accepted = false;
            selected = i;
          }
        }
        open = !accepted;
        break;
      }
      case kEscape: case kControlC: open = false; break;
      case ERR: open = false; break;  // the terminal went away
      case KEY_RESIZE: break;         // drawn anew for the new size
      case kRejectedKey: beep(); break;
      default:
        if (field == nullptr || !screen.fits()) break;
        if (isChoice(*field->control)) {
          if (key == KEY_LEFT) cycle(*field, -1);
          else if (key == KEY_RIGHT || key == ' ') cycle(*field, 1);
          else status = field->control->label + " changes with Left/Right or Space";
        } else {
          edit(*field, key, status);
        }
        if (!status.empty()) beep();
    }
  }
  endwin();
  delscreen(terminal);
  return accepted;
}
