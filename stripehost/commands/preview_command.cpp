// stripehost preview: a page in the browser that shows frames before and
// after the module, with the module's five panel values to tune by eye.
#include <cstdio>

#include <stripehost/image/file_paths.h>
#include <stripehost/image/image_formats.h>
#include <stripehost/preview/module_worker.h>
#include <stripehost/preview/preview_server.h>

#include "commands.h"

// Turns the FRAME arguments into a setup of display names, inputs and export paths, gives it to a
// worker that holds the module, and serves the page over that worker until a stop is asked for.
// The worker must have started before the server is made, and it is stopped after the server has
// returned from its run.
int runPreview(const CommandArgs& args, InterruptService& interrupts) {
  CLI::App app("Serves a page on 127.0.0.1 that shows each FRAME before and after the module, side by side\n"
               "under a divider, and lets the module's five panel values be tuned by eye: every change\n"
               "goes through the module's own options panel and redraws the frame. Without a FRAME the\n"
               "built-in test frame is shown. \"Save settings\" writes the settings file, \"Export\" the\n"
               "filtered frame beside its input as NAME.stripewash.EXT, in the input's format with its\n"
               "metadata and extra channels, as render writes it (PNG for an EXT no writer knows).\n"
               "Ctrl-C stops the server once the requests under way are answered.",
               "stripehost preview");
  std::string modulePath;
  std::vector<std::string> inputs;
  std::string settingsPath;
  int port = 0;
  addModuleOption(app, modulePath);
  app.add_option("FRAME", inputs, "image frames to show, of any format render reads")->check(CLI::ExistingFile);
  app.add_option("--settings", settingsPath,
                 "settings file to start from and to save into (default: the first FRAME with .settings)");
  // The initial 0 lies outside the accepted range, so it can only mean that no port was given.
  app.add_option("--port", port, "port on 127.0.0.1 (default: a free one)")->check(CLI::Range(1, 65535));
  if (const int exit = parseCommandLine(app, args); exit >= 0) return exit;

  PreviewSetup setup;
  setup.modulePath = modulePath;
  setup.inputPaths = inputs;
  for (const std::string& input : inputs) {
    // The input's own extension, so that Export writes the input's format
    // as render would into a folder; PNG for a name no writer knows.
    const std::string extension = extensionOf(input);
    // Both tests are needed: a name without an extension, or with one no writer knows, is exported
    // as PNG.
    const bool writable = !extension.empty() && !writableFormat(extension).empty();
    setup.frames.push_back(
        {fileName(input), input, withSuffix(input, writable ? ".stripewash." + extension : ".stripewash.png")});
  }
  // The empty input path marks the frame that has no file behind it.
  if (inputs.empty()) setup.frames.push_back({"built-in test frame", "", "stripewash-preview.png"});
  setup.settingsPath = !settingsPath.empty() ? settingsPath
                       : inputs.empty()      ? "stripewash-preview.settings"
                                             : withSuffix(inputs[0], ".settings");

  // Read before the move below, after which the setup's frames can no longer be relied on.
  const size_t frameCount = setup.frames.size();
  ModuleWorker worker;
  std::string error;
  if (!worker.start(std::move(setup), error)) {
    std::fprintf(stderr, "stripehost preview: %s\n", error.c_str());
    return 1;
  }
  PreviewServer server(worker, frameCount);
  if (!server.bind(port, error)) {
    std::fprintf(stderr, "stripehost preview: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", server.address().c_str());
  // Standard output is buffered when it is a pipe, and run blocks: without the flush a program
  // waiting for the address would not see it.
  std::fflush(stdout);
  std::fprintf(stderr, "stripehost preview: open the address above in a browser; Ctrl-C stops\n");

  // Registered before the signal is tested, so a signal that came earlier skips the run and a
  // later one reaches the server.
  interrupts.onStop([&server] { server.stop(); });
  if (interrupts.signal() == 0) server.run();
  // The callback refers to the local server, so it is cleared before that goes out of scope.
  interrupts.onStop({});
  worker.stop();
  std::fprintf(stderr, "stripehost preview: stopped\n");
  return 0;
}
