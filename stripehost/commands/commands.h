// stripehost's commands; each parses its own arguments (args[0] is the
// command's name) and returns the process exit code.
#pragma once

#include <string>
#include <vector>

using CommandArgs = std::vector<std::string>;

int runDemo(const CommandArgs& args);
int runRender(const CommandArgs& args);
int runPanel(const CommandArgs& args);
int runInfo(const CommandArgs& args);
int runCheck(const CommandArgs& args);
int runPreview(const CommandArgs& args);
int runStream(const CommandArgs& args);
