// The options panel server: built once the host's panel service is.
#include "catalogue.h"

std::vector<Check> panelChecks() { return {}; }
