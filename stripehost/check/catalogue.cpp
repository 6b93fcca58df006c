/*
 * Joins the groups of checks into one list, built on first use, and finds a check by name.
 */
#include "catalogue.h"

#include "module_info.h"

const std::vector<Check>& checkCatalogue() {
  static const std::vector<Check> catalogue = [] {
    std::vector<Check> all;
    // The order matters: a gate that does not pass skips checks listed after it.
    for (auto group : {fileChecks, serverChecks, activationChecks, instanceChecks, settingsTextChecks, frameChecks,
                       panelChecks, knownAnswerChecks, panelAnswerChecks, promiseChecks, speedChecks}) {
      const std::vector<Check> checks = group();
      all.insert(all.end(), checks.begin(), checks.end());
    }
    return all;
  }();
  return catalogue;
}

const Check* findCheck(const std::string& name) {
  // The list is static, so the returned pointer stays valid after the call.
  for (const Check& check : checkCatalogue())
    if (name == check.name) return &check;
  if (name == moduleInfoCheck().name) return &moduleInfoCheck();
  return nullptr;
}
