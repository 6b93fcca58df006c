// The renderer written straight from its formulas, value by value, against
// which the module's host-call trace is compared.
#pragma once

#include <hostkit/frame_host.h>
#include "settings_access.h"

// Makes exactly the host calls the module must make for settings over the
// frame, through the frame's own fetchLine and storePixel.
void referenceProcess(const Settings& settings, const PixelAccess& access);

// A process operation for a frame host: referenceProcess with the settings
// given, until the next call.
ProcessOperation referenceProcessFor(const Settings& settings);
