// stripehost's commands; each parses its own arguments (args[0] is the
// command's name) and returns the process exit code. interrupts is the
// process's interrupt service, under the command's own policy.
#pragma once

#include <stripehost/cli/command_line.h>
#include <stripehost/process/interrupts.h>

int runDemo(const CommandArgs& args, InterruptService& interrupts);
int runRender(const CommandArgs& args, InterruptService& interrupts);
int runStream(const CommandArgs& args, InterruptService& interrupts);
int runPanel(const CommandArgs& args, InterruptService& interrupts);
int runSettings(const CommandArgs& args, InterruptService& interrupts);
int runInfo(const CommandArgs& args, InterruptService& interrupts);
int runCheck(const CommandArgs& args, InterruptService& interrupts);
int runPreview(const CommandArgs& args, InterruptService& interrupts);
