// Texts written into the JSON the preview page reads.
#pragma once

#include <string>

// text as a JSON string, quotes included; control bytes and markup
// characters are escaped, so no file name can break the document.
std::string jsonString(const std::string& text);
