// Argument parsing shared by the commands: CLI11 over a command's words,
// and the --module option every command takes.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

using CommandArgs = std::vector<std::string>;

// Parses args (args[0] is the command's name) into app. Returns -1 when the
// command should go on; otherwise the exit code, after printing the help
// (0) or the error and a pointer to --help (usageExit).
int parseCommandLine(CLI::App& app, const CommandArgs& args, int usageExit = 2);

// The module file beside this program.
std::string defaultModulePath();

// --module PATH, defaulting to the module file beside this program.
void addModuleOption(CLI::App& app, std::string& modulePath);

// --module PATH or the word MODULE, one of the two: a second name would
// otherwise quietly win over the first.
void addModuleArgument(CLI::App& app, std::string& modulePath, const std::string& wordHelp);
