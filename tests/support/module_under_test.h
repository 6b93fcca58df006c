// The built module file, loaded once per test process through its exported
// record, the way a host loads it.
#pragma once

#include <string>

#include <hostkit/filter_api.h>
#include <hostkit/loaded_module.h>

// Path of the module under test: $STRIPEWASH_MODULE, else the one built
// beside the tests.
std::string moduleUnderTestPath();

// The loaded module; a test fails and the process exits if it cannot load.
const LoadedModule& moduleUnderTest();

// Its filter server's table, activated with version 2.
const FilterApi& filterApi();
