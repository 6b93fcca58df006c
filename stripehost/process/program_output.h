// Another program's standard output, for the facts a tool of the field
// already knows (ffprobe on a video file). The words go to the program as
// they are, never through a shell.
#pragma once

#include <optional>
#include <string>
#include <vector>

// What words[0], found on the PATH, wrote on standard output, when it ran
// and exited 0; otherwise nothing, with why in error. Its standard error
// goes to ours, so its own complaints reach the user.
std::optional<std::string> outputOfProgram(const std::vector<std::string>& words, std::string& error);
