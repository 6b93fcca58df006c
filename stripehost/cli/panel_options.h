// The options panel's five values as command-line options, in the panel's
// own units.
#pragma once

#include <stripehost/session/panel_values.h>

#include <CLI/CLI.hpp>

// --steps --thickness --soften --darkness --boost.
void addPanelValueOptions(CLI::App& app, PanelValues& values);
