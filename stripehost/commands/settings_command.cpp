// stripehost settings: a settings file shown as the module's options panel
// shows it, each value labelled, the record's own factors beside, and what
// the settings draw; the file is only read.
#include <cstdio>
#include <sstream>

#include <facts/module_facts.h>
#include <hostkit/scripted_panel.h>
#include <stripehost/session/module_session.h>
#include <stripehost/session/settings_description.h>
#include <stripehost/text/json_text.h>

#include "commands.h"

namespace {

// Opens a module session, loads the settings file into it, runs the options dialog against a
// scripted panel and prints the controls that panel collected. The record is read back from the
// session afterwards, and its text supplies the factors printed beside two of the controls. The
// order open, load, edit, read back matters, since each step works on what the one before left in
// the session. Text and JSON output walk the same control list through the same two helpers, so a
// change to either helper shows in both.
std::string shownValue(const ShownControl& control) {
  if (!control.choices.empty()) {
    const bool known = control.intValue >= 0 && static_cast<size_t>(control.intValue) < control.choices.size();
    return known ? control.choices[static_cast<size_t>(control.intValue)] : "#" + std::to_string(control.intValue);
  }
  return control.real ? panelFieldText(control.realValue) : std::to_string(control.intValue);
}

// The factor the panel converts a control's percentage from.
const char* factorOf(size_t control) {
  // Controls are told apart by their position in the panel's list. Null means the control has no
  // factor, which both printing loops test before they read a field.
  return control == kDarknessControl ? "darkFactor" : control == kBoostControl ? "boostFactor" : nullptr;
}

}  // namespace

int runSettings(const CommandArgs& args, InterruptService&) {
  CLI::App app("Shows SETTINGS_FILE as the module's options panel shows it: each control's label and value\n"
               "(\"Darkness of lines %:\" is the share taken off a band row's value, so 25 leaves rows at\n"
               "75 %), the factors the record holds beside the percentages, and what the settings draw.\n"
               "The record's text holds, in order: step size, soften mode, thickness, darkness factor, boost\n"
               "factor. The file is only read.\n\n"
               "Exit status: 0 when shown; 1 when the file or the module cannot be read; 2 for a usage error.",
               "stripehost settings");
  std::string modulePath, settingsPath;
  bool json = false;
  addModuleOption(app, modulePath);
  app.add_option("SETTINGS_FILE", settingsPath, "settings file to show")->required();
  app.add_flag("--json", json, "print it as JSON");
  // A negative result means carry on; zero or above is already the exit status.
  if (const int exit = parseCommandLine(app, args); exit >= 0) return exit;

  ScriptedPanel shown;
  // Set before the dialog runs, so that it is dismissed and not answered with new values.
  shown.cancel();
  ModuleSession session("settings", shown);
  std::string error;
  if (!session.open(modulePath, error)) {
    std::fprintf(stderr, "stripehost settings: %s\n", error.c_str());
    return 1;
  }
  switch (session.loadSettings(settingsPath, error)) {
    case SettingsFileRead::Loaded: break;
    // A missing file gets its reason here, while Failed keeps the one loadSettings wrote; both
    // then share one message.
    case SettingsFileRead::Missing: error = "no such settings file"; [[fallthrough]];
    case SettingsFileRead::Failed:
      std::fprintf(stderr, "stripehost settings: %s: %s\n", settingsPath.c_str(), error.c_str());
      return 1;
  }
  // A cancelled dialog is the expected outcome here, so Failed alone counts as an error.
  if (session.editSettings(error) == PanelOutcome::Failed) {
    std::fprintf(stderr, "stripehost settings: %s\n", error.c_str());
    return 1;
  }
  const SceneRecord saved = session.savedSettings();
  std::istringstream fields(saved.text());
  std::string field[5];
  // Splits at white space: "1 0 2 0.75 1.5" puts "0.75" in field[3] and "1.5" in field[4]. A
  // shorter record leaves the remaining fields empty.
  for (std::string& text : field) fields >> text;
  const std::string draws = whatItDraws(saved.bytes());

  if (json) {
    std::printf("{\n  \"file\": %s,\n  \"record\": %s,\n  \"controls\": [", jsonString(settingsPath).c_str(),
                jsonString(saved.text()).c_str());
    for (size_t i = 0; i < shown.shown().size(); ++i) {
      const ShownControl& control = shown.shown()[i];
      std::printf("%s\n    {\"label\": %s, \"value\": %s", i == 0 ? "" : ",", jsonString(control.label).c_str(),
                  jsonString(shownValue(control)).c_str());
      // The factor is printed as the record's own text, never converted to a number, so no digits
      // are lost or added.
      if (const char* factor = factorOf(i)) std::printf(", %s: %s", jsonString(factor).c_str(),
                                                        jsonString(field[i == kDarknessControl ? 3 : 4]).c_str());
      std::printf("}");
    }
    std::printf("\n  ],\n  \"draws\": %s\n}\n", jsonString(draws).c_str());
    return 0;
  }
  std::printf("%s: \"%s\"\n", settingsPath.c_str(), saved.text().c_str());
  for (size_t i = 0; i < shown.shown().size(); ++i) {
    const ShownControl& control = shown.shown()[i];
    std::printf("  %-22s %s", control.label.c_str(), shownValue(control).c_str());
    if (const char* factor = factorOf(i)) std::printf("   (%s %s)", factor, field[i == kDarknessControl ? 3 : 4].c_str());
    std::printf("\n");
  }
  std::printf("draws: %s\n", draws.c_str());
  return 0;
}
