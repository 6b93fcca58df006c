// Settings reach an instance the way a host puts them there: by loading a
// settings record. Checks write their cases as the record's text.
#pragma once

#include <string>

#include <hostkit/filter_api.h>
#include <facts/known_answers.h>
#include <hostkit/scene_record.h>

// The text up to the first zero byte, and what follows it, for a finding:
// "\"4 3 1 0.75 0\" then 52 zero bytes".
std::string describeRecord(const SceneRecord::Bytes& bytes);

// What save writes for the instance, as text up to the first zero byte.
std::string savedText(const FilterApi& api, FilterInstance instance);

// Loads text into the instance and confirms through save that the module
// took it; fails the check otherwise. text must be written as save writes it.
void configure(const FilterApi& api, FilterInstance instance, const std::string& text);

// What save writes for a fresh instance after a load that set these fields
// (as in KnownLoad: null keeps the default). How save writes an infinity is
// the module's own choice: from an infinite field on, nothing is expected,
// and prefixOnly says that the text is only the saved text's beginning.
std::string savedTextAfterLoading(const char* const fields[5], bool& prefixOnly);
