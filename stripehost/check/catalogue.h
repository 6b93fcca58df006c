// Every check stripehost check knows, grouped in the order they run.
#pragma once

#include <vector>

#include "check.h"

const std::vector<Check>& checkCatalogue();

// The groups, one file each.
std::vector<Check> fileChecks();
std::vector<Check> serverChecks();
std::vector<Check> activationChecks();
std::vector<Check> instanceChecks();
std::vector<Check> settingsTextChecks();
std::vector<Check> frameChecks();
std::vector<Check> panelChecks();
std::vector<Check> knownAnswerChecks();
std::vector<Check> panelAnswerChecks();
std::vector<Check> promiseChecks();
std::vector<Check> speedChecks();
