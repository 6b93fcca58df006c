// Settings reach an instance the way a host puts them there: by loading a
// settings record. Checks write their cases as the record's text.
#pragma once

#include <string>

#include <hostkit/filter_api.h>
#include <hostkit/known_answers.h>
#include <hostkit/scene_record.h>

// The text up to the first zero byte, and what follows it, for a finding:
// "\"4 3 1 0.75 0\" then 52 zero bytes".
std::string describeRecord(const SceneRecord::Bytes& bytes);

// What save writes for the instance, as text up to the first zero byte.
std::string savedText(const FilterApi& api, FilterInstance instance);

// Loads text into the instance and confirms through save that the module
// took it; fails the check otherwise. text must be written as save writes it.
void configure(const FilterApi& api, FilterInstance instance, const std::string& text);
