// stripehost panel: a settings file edited in the module's own options
// panel, in the terminal or answered from the command line.
#include <unistd.h>

#include <cstdio>

#include <stripehost/cli/panel_options.h>
#include <stripehost/image/atomic_file.h>
#include <stripehost/image/settings_file.h>
#include <stripehost/process/interrupts.h>
#include <stripehost/session/module_session.h>
#include <stripehost/terminal/terminal_panel.h>

#include "commands.h"

// Opens the module, loads the settings, probes the file, shows the panel and only then writes, so
// that every failure or cancellation before the last step returns 1 without having called
// writeSettingsFile.
int runPanel(const CommandArgs& args, InterruptService&) {
  CLI::App app("Loads SETTINGS_FILE through the module (its defaults when the file does not exist), shows\n"
               "the module's options panel and, when the panel is accepted, saves the settings back into\n"
               "the file; a cancelled panel writes nothing. On a terminal the panel is interactive (line\n"
               "prompts where the terminal cannot be drawn on, e.g. TERM=dumb); without one, or when panel\n"
               "values are given, they answer the panel and it is accepted.\n\n"
               "Exit status: 0 when the settings were saved; 1 when the panel was cancelled or the file\n"
               "could not be read or written; 2 for a usage error.",
               "stripehost panel");
  std::string modulePath;
  std::string settingsPath;
  PanelValues values;
  addModuleOption(app, modulePath);
  app.add_option("SETTINGS_FILE", settingsPath, "settings file to edit")->required();
  bool noSync = false;
  addPanelValueOptions(app, values);
  app.add_flag("--no-sync", noSync, "do not flush the file to disk before renaming it into place");
  // A negative result means carry on; zero or more is the exit status to end with.
  if (const int exit = parseCommandLine(app, args); exit >= 0) return exit;
  setSyncBeforeRename(!noSync);

  // One value on the command line is enough to turn the interactive panel off: --steps 4 typed at
  // a terminal is answered by the script. Both streams must be terminals, since the panel reads
  // from one and draws on the other.
  const bool interactive = !values.any() && isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
  ScriptedPanel scripted;
  answerPanel(values, scripted);
  TerminalPanel terminal;
  // The cast gives both arms of the conditional a common base type. Both presenters are declared
  // before the session, so they are destroyed after it.
  ModuleSession session("panel", interactive ? static_cast<PanelPresenter&>(terminal) : scripted);

  std::string error;
  if (!session.open(modulePath, error)) {
    std::fprintf(stderr, "stripehost panel: %s\n", error.c_str());
    return 1;
  }
  // A missing file is no error here, only a start from the defaults; a file that is there but
  // cannot be read ends the command, so it is not overwritten with defaults.
  switch (session.loadSettings(settingsPath, error)) {
    case SettingsFileRead::Loaded: break;
    case SettingsFileRead::Missing:
      std::printf("%s does not exist yet: the panel starts from the module's defaults\n", settingsPath.c_str());
      break;
    case SettingsFileRead::Failed:
      std::fprintf(stderr, "stripehost panel: %s: %s\n", settingsPath.c_str(), error.c_str());
      return 1;
  }
  // Edits that could not be saved are found out before they are made.
  if (AtomicFile probe(settingsPath); probe.open(error) == nullptr) {
    // The probe's scope is this if statement, so it is destroyed before the panel is shown.
    std::fprintf(stderr, "stripehost panel: %s: cannot be saved: %s; nothing to edit\n", settingsPath.c_str(),
                 error.c_str());
    return 1;
  }

  // Declared outside the block so that it outlives the cleanup object. The cleanup must end with
  // the block: its message says nothing was written, which would be false once the file is being
  // saved.
  PanelOutcome outcome = PanelOutcome::Failed;
  {
    // Ctrl-C at line prompts, or SIGTERM, ends the process; the person still
    // hears that nothing was written.
    const InterruptCleanup sayNothingWritten([&settingsPath] {
      std::fprintf(stderr, "stripehost panel: interrupted: nothing written, %s left as it was\n", settingsPath.c_str());
    });
    outcome = session.editSettings(error);
  }
  switch (outcome) {
    case PanelOutcome::Failed:
      std::fprintf(stderr, "stripehost panel: %s\n", error.c_str());
      return 1;
    case PanelOutcome::Cancelled:
      // A panel that broke down also arrives as Cancelled; a non-empty failure text tells it from
      // a person's own choice. Both give 1.
      if (!terminal.failure().empty()) {
        std::fprintf(stderr, "stripehost panel: %s; nothing written, %s left as it was\n",
                     terminal.failure().c_str(), settingsPath.c_str());
        return 1;
      }
      std::printf("cancelled: nothing written, %s left as it was\n", settingsPath.c_str());
      return 1;
    case PanelOutcome::Accepted: break;
  }
  // An accepted panel may still have turned a value down. Saving then would store settings other
  // than those asked for, so one problem is enough to save nothing, and the first is reported.
  if (!scripted.problems().empty()) {
    std::fprintf(stderr, "stripehost panel: the options panel did not take every value: %s; nothing saved\n",
                 scripted.problems().front().c_str());
    return 1;
  }
  // The record comes from the session after the panel, not from the command-line values, so the
  // file gets what the module made of them.
  const SceneRecord saved = session.savedSettings();
  if (!writeSettingsFile(settingsPath, saved.bytes(), error)) {
    std::fprintf(stderr, "stripehost panel: %s: %s\n", settingsPath.c_str(), error.c_str());
    return 1;
  }
  std::printf("saved %s: \"%s\"\n", settingsPath.c_str(), saved.text().c_str());
  session.sayWhenNoBands();
  return 0;
}
