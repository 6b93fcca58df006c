// The renderer written straight from its formulas, value by value, against
// which the module's host-call trace is compared.
#pragma once

#include <hostkit/frame_host.h>
#include "settings_access.h"

// Makes exactly the host calls the module must make for settings over the
// frame, through the frame's own fetchLine and storePixel.
void referenceProcess(const Settings& settings, const PixelAccess& access);

// A FilterApi whose process is referenceProcess with the settings given.
FilterApi referenceApi(const Settings& settings);
