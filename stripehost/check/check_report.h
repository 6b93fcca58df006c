// The results of a run as text, one line per check, or as JSON.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "check.h"
#include "check_result.h"

struct RunSummary {
  int passed = 0, warnings = 0, failed = 0, crashed = 0, timedOut = 0, skipped = 0;
  void add(const CheckResult& result);
  bool clean() const { return failed == 0 && crashed == 0 && timedOut == 0; }
};

// What became of a check, in words: the finding, or the notes of a pass.
std::string findingOf(const CheckResult& result);

// One line for the check, with the finding or the notes on it.
void printResultLine(std::FILE* to, const Check& check, const CheckResult& result);
void printSummaryLine(std::FILE* to, const RunSummary& summary);

void printJson(std::FILE* to, const std::string& modulePath, const std::vector<const Check*>& checks,
               const std::vector<CheckResult>& results, const RunSummary& summary);

// The catalogue, one line per check, or as JSON.
void printCatalogue(std::FILE* to, const std::vector<Check>& checks);
void printCatalogueJson(std::FILE* to, const std::vector<Check>& checks);
