// The built module file, loaded once per test process through its exported
// record, the way a host loads it.
#pragma once

#include <cstdint>
#include <string>

#include <hostkit/filter_module.h>

// Path of the module under test: $STRIPEWASH_MODULE, else the one built
// beside the tests.
std::string moduleUnderTestPath();

// The module opened with its filter server activated; a test fails and the
// process exits if it cannot be.
const FilterModule& filterModule();
const LoadedModule& moduleUnderTest();
const FilterApi& filterApi();

// Activates the module's panel server for instance with lookup: its result
// code. The process exits if the module has no panel server.
int32_t activatePanel(FilterInstance instance, LookupService lookup);
