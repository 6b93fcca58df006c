#include "module_under_test.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

std::string moduleUnderTestPath() {
  if (const char* chosen = std::getenv("STRIPEWASH_MODULE"); chosen != nullptr && *chosen != '\0') return chosen;
  return STRIPEWASH_MODULE_PATH;
}

const LoadedModule& moduleUnderTest() {
  static const std::unique_ptr<LoadedModule> module = [] {
    std::string error;
    auto loaded = LoadedModule::load(moduleUnderTestPath(), error);
    if (!loaded) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(2);
    }
    return loaded;
  }();
  return *module;
}

const FilterApi& filterApi() {
  static const FilterApi api = [] {
    FilterHandlerTable table{};
    std::string error;
    if (!moduleUnderTest().activateFilter(table, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(2);
    }
    return FilterApi(table);
  }();
  return api;
}
