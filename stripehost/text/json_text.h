// Texts as JSON strings, for the validator's report and the preview page.
#pragma once

#include <string>

// text as a JSON string, quotes included. Control bytes and markup
// characters are escaped, so no text can break the document or the page
// that shows it; UTF-8 (a file name) stays as it is, and any other byte
// (a module's text need not be UTF-8) is escaped as the character of its
// value.
std::string jsonString(const std::string& text);
