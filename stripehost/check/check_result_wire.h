// A check's result as it travels from the check's process to the runner:
// length-prefixed fields.
#pragma once

#include <string>

#include "check.h"
#include "check_result.h"

std::string encodeResult(const CheckResult& result);
// False unless the text is a whole passed, warning or failed result.
bool decodeResult(const std::string& in, CheckResult& result);

// Runs the check in this process and catches what it reports.
CheckResult runCheckInThisProcess(const Check& check, const std::string& modulePath);

// The catalogue's check of that name, or null.
const Check* findCheck(const std::string& name);
