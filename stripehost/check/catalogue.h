// Every check stripehost check knows, as data, grouped in the order they
// run: name, group, what a pass proves, the gate it is, its time scale.
#pragma once

#include <string>
#include <vector>

#include "check.h"

const std::vector<Check>& checkCatalogue();

// The catalogue's check of that name, or the hidden one of stripehost
// info; null for any other name.
const Check* findCheck(const std::string& name);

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
