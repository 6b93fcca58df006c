#include "panel_keys.h"

#include <curses.h>

#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

constexpr int kEscape = 27;
// How long the rest of a sequence may take after its Escape, in
// milliseconds: a terminal sends one key's bytes together.
constexpr int kSequenceMs = 50;

int nextByte() {
  timeout(kSequenceMs);
  const int key = getch();
  timeout(-1);
  return key;
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4.
std::string modifiers(int code) {
  std::string said;
  if (code < 2) return said;
  const int bits = code - 1;
  if ((bits & 4) != 0) said += "Ctrl-";
  if ((bits & 2) != 0) said += "Alt-";
  if ((bits & 1) != 0) said += "Shift-";
  return said;
}

struct NamedKey {
  const char* name;
  int key;  // the curses key the panel knows it as; 0 for none
};

// A CSI ("ESC [") or SS3 ("ESC O") sequence's key, unmodified; null when
// it is none of the common ones.
const NamedKey* sequenceKey(int first, char final) {
  static const NamedKey kByFinal[] = {{"Up", KEY_UP},     {"Down", KEY_DOWN}, {"Right", KEY_RIGHT},
                                      {"Left", KEY_LEFT}, {"Home", KEY_HOME}, {"End", KEY_END},
                                      {"F1", 0},          {"F2", 0},          {"F3", 0},
                                      {"F4", 0}};
  static const char kFinals[] = "ABCDHFPQRS";
  if (final != '~') {
    const char* at = std::strchr(kFinals, final);
    return at != nullptr && final != '\0' ? &kByFinal[at - kFinals] : nullptr;
  }
  static const struct {
    int code;
    NamedKey key;
  } kTilde[] = {{1, {"Home", KEY_HOME}}, {2, {"Insert", 0}},   {3, {"Delete", KEY_DC}}, {4, {"End", KEY_END}},
                {5, {"PageUp", 0}},      {6, {"PageDown", 0}}, {7, {"Home", KEY_HOME}}, {8, {"End", KEY_END}},
                {11, {"F1", 0}},         {12, {"F2", 0}},      {13, {"F3", 0}},         {14, {"F4", 0}},
                {15, {"F5", 0}},         {17, {"F6", 0}},      {18, {"F7", 0}},         {19, {"F8", 0}},
                {20, {"F9", 0}},         {21, {"F10", 0}},     {23, {"F11", 0}},        {24, {"F12", 0}}};
  for (const auto& entry : kTilde)
    if (entry.code == first) return &entry.key;
  return nullptr;
}

// A control character as the key that sends it.
std::string controlName(int byte) {
  switch (byte) {
    case '\n':
    case '\r':
      return "Enter";
    case '\t':
      return "Tab";
    case 127:
    case 8:
      return "Backspace";
    default:
      return "Ctrl-" + std::string(1, static_cast<char>((byte & 0x1f) + '@'));
  }
}

int rejected(const std::string& name, std::string& why) {
  why = name + " is not a key of the panel";
  return kRejectedKey;
}

// The rest of a CSI or SS3 sequence, its introducer read.
int readSequence(char introducer, const std::string& alt, std::string& why) {
  std::string parameters;
  int byte = nextByte();
  // CSI: parameter and intermediate bytes, then one final byte.
  while (introducer == '[' && byte >= 0x20 && byte <= 0x3f) {
    parameters += static_cast<char>(byte);
    byte = nextByte();
  }
  if (byte == ERR) return rejected(alt + "Alt-" + introducer, why);
  int first = 0, modifier = 0;
  if (std::sscanf(parameters.c_str(), "%d;%d", &first, &modifier) < 2) modifier = 0;
  const NamedKey* key = sequenceKey(first, static_cast<char>(byte));
  if (key == nullptr) {
    const std::string final = byte >= 0x20 && byte < 0x7f ? std::string(1, static_cast<char>(byte)) : "?";
    return rejected("the key sending ESC " + std::string(1, introducer) + parameters + final, why);
  }
  const std::string name = alt + modifiers(modifier) + key->name;
  if (name == key->name && key->key != 0) return key->key;  // unmodified: the key itself
  return rejected(name, why);
}

}  // namespace

std::string keyName(int key) {
  if (key >= KEY_F(1) && key <= KEY_F(48)) {
    // Terminals number Shift-F1 as F13 and Ctrl-F1 as F25.
    static const char* const kPrefix[] = {"", "Shift-", "Ctrl-", "Ctrl-Shift-"};
    const int number = key - KEY_F(0) - 1;
    return kPrefix[number / 12] + ("F" + std::to_string(number % 12 + 1));
  }
  static const NamedKey kKnown[] = {{"PageUp", KEY_PPAGE},   {"PageDown", KEY_NPAGE},   {"Insert", KEY_IC},
                                    {"Delete", KEY_DC},      {"Shift-Left", KEY_SLEFT}, {"Shift-Right", KEY_SRIGHT},
                                    {"Shift-Up", KEY_SR},    {"Shift-Down", KEY_SF},    {"Shift-Home", KEY_SHOME},
                                    {"Shift-End", KEY_SEND}, {"Shift-Delete", KEY_SDC}, {"Home", KEY_HOME},
                                    {"End", KEY_END},        {"Left", KEY_LEFT},        {"Right", KEY_RIGHT}};
  for (const NamedKey& known : kKnown)
    if (known.key == key) return known.name;
  const char* name = keyname(key);
  if (name == nullptr) return "key " + std::to_string(key);
  // ncurses' names for modified keys: kLFT5 is Ctrl-Left.
  static const NamedKey kExtended[] = {{"LFT", 0}, {"RIT", 0}, {"UP", 0}, {"DN", 0},  {"HOM", 0},
                                       {"END", 0}, {"DC", 0},  {"IC", 0}, {"NXT", 0}, {"PRV", 0}};
  static const char* const kSpoken[] = {"Left", "Right",  "Up",     "Down",     "Home",
                                        "End",  "Delete", "Insert", "PageDown", "PageUp"};
  for (size_t i = 0; i < std::size(kExtended); ++i) {
    const size_t length = std::strlen(kExtended[i].name);
    if (name[0] == 'k' && std::strncmp(name + 1, kExtended[i].name, length) == 0 && name[1 + length] >= '2' &&
        name[1 + length] <= '8' && name[2 + length] == '\0')
      return modifiers(name[1 + length] - '0') + kSpoken[i];
  }
  return std::strncmp(name, "KEY_", 4) == 0 ? name + 4 : name;
}

// The curses keys the panel moves, edits or accepts with.
bool isPanelKey(int key) {
  static const int kUsed[] = {KEY_UP,   KEY_DOWN, KEY_LEFT,      KEY_RIGHT, KEY_HOME,  KEY_END,
                              KEY_BTAB, KEY_DC,   KEY_BACKSPACE, KEY_ENTER, KEY_RESIZE};
  for (const int used : kUsed)
    if (key == used) return true;
  return false;
}

int readPanelKey(std::string& why) {
  const int key = getch();
  if (key >= KEY_MIN && !isPanelKey(key)) return rejected(keyName(key), why);
  if (key != kEscape) return key;
  int next = nextByte();
  if (next == ERR) return kEscape;
  std::string alt;
  if (next == kEscape) {  // Alt with a key that sends a sequence of its own
    next = nextByte();
    if (next == ERR) return kEscape;  // Escape pressed twice at once
    alt = "Alt-";
  }
  if (next == '[' || next == 'O') return readSequence(static_cast<char>(next), alt, why);
  if (next >= KEY_MIN) return rejected("Alt-" + keyName(next), why);
  if (next >= 0x20 && next < 0x7f) return rejected("Alt-" + std::string(1, static_cast<char>(next)), why);
  return rejected("Alt-" + controlName(next), why);
}
