/*
 * Opens the module file on first use and keeps it for the rest of the process, so that the
 * accessors all refer to one loaded module. A non-empty environment variable overrides the path
 * set at build time.
 */
#include "module_under_test.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <facts/module_facts.h>

std::string moduleUnderTestPath() {
  if (const char* chosen = std::getenv("STRIPEWASH_MODULE"); chosen != nullptr && *chosen != '\0') return chosen;
  return STRIPEWASH_MODULE_PATH;
}

const FilterModule& filterModule() {
  // Initialised once, even with several threads. Exiting on failure means no caller gets a null
  // module.
  static const std::unique_ptr<FilterModule> module = [] {
    std::string error;
    auto opened = FilterModule::open(moduleUnderTestPath(), kServerName, nullptr, error);
    if (!opened) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(2);
    }
    return opened;
  }();
  return *module;
}

const LoadedModule& moduleUnderTest() { return filterModule().module(); }

const FilterApi& filterApi() { return filterModule().api(); }

int32_t activatePanel(FilterInstance instance, LookupService lookup) {
  std::string error;
  const std::optional<int32_t> result = filterModule().activatePanel(instance, lookup, error);
  if (!result) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(2);
  }
  return *result;
}
