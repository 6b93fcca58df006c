// The module's own objects, linked into the fuzzer, reached only through the
// record they export, the way a host reaches a loaded module file. Linking
// instead of loading keeps the coverage counters and sanitizer checks of the
// module's code in the one program libFuzzer watches.
#pragma once

#include <abi/module_record.h>
#include <hostkit/filter_api.h>

extern "C" const ModuleRecord _mod_descrip;

// The entry of _mod_descrip's server list of this class, named
// "Qel_Stripewash"; ends the program when there is none.
const ServerEntry& linkedServer(const char* className);

// The filter server's table, activated once with the host interface version.
const FilterApi& linkedFilterApi();
