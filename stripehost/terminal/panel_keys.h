// Keys as the panel reads them. A key the terminal's description lacks
// (Alt-x, Ctrl-Left, Shift-F5 under one terminal or another) arrives as an
// Escape and more bytes: the sequence is read whole, so none of its bytes
// is taken for a key of its own and only an Escape alone cancels. A
// sequence for a key the panel uses becomes that key; any other key, a
// sequence or a function key the panel has no use for, is rejected, named.
#pragma once

#include <string>

// What readPanelKey() gives for a key the panel has no use for.
inline constexpr int kRejectedKey = -2;

// The next key from curses' getch(): a character, a KEY_* code, 27 for an
// Escape alone, ERR when the terminal went away, or kRejectedKey with why
// set to the key's name and that it is not the panel's.
int readPanelKey(std::string& why);

// A curses key code (KEY_* or an extended one) said as a person names the
// key: "Ctrl-Left", "Shift-F5".
std::string keyName(int key);
