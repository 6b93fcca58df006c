// stripehost demo: the built-in frame through the module with its default
// settings, before and after side by side in one PNG.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <hostkit/frame_filter.h>
#include <hostkit/scripted_panel.h>
#include <stripehost/image/atomic_file.h>
#include <stripehost/image/demo_frame.h>
#include <stripehost/image/file_paths.h>
#include <stripehost/image/png_file.h>
#include <stripehost/session/module_session.h>

#include "commands.h"

namespace {

// Copies row by row, asking each image's own index for the start of a row, so the images need not
// share a row layout. Both must have the same height: the result takes left's and reads that many
// rows from right.
PlanarImage sideBySide(const PlanarImage& left, const PlanarImage& right) {
  PlanarImage both(left.width + right.width, left.height);
  for (int c = 0; c < 3; ++c)
    for (int32_t y = 0; y < both.height; ++y) {
      // The width is passed as a byte count, which fits samples of one byte each.
      std::memcpy(&both.channel(c)[both.index(0, y)], &left.channel(c)[left.index(0, y)], size_t(left.width));
      // The right image begins at column left.width: for the 1280-wide test frame that is column
      // 1280 of 2560.
      std::memcpy(&both.channel(c)[both.index(left.width, y)], &right.channel(c)[right.index(0, y)], size_t(right.width));
    }
  return both;
}

// realpath needs a file that exists, so this is called after the PNG is written; if it fails, the
// path comes back as given.
std::string absolute(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

}  // namespace

int runDemo(const CommandArgs& args, InterruptService&) {
  CLI::App app("Filters a built-in 1280 x 720 test frame (gradients, colour bars, fine detail, a soft shape)\n"
               "through the module with its default settings and writes the frame before and after,\n"
               "side by side, into one PNG.",
               "stripehost demo");
  std::string modulePath;
  std::string outputPath = "stripewash-demo.png";
  addModuleOption(app, modulePath);
  bool noSync = false;
  // capture_default_str shows the name set above in the help, so outputPath must have its value by
  // now.
  app.add_option("-o,--output", outputPath, "PNG file to write; - for standard output")->capture_default_str();
  app.add_flag("--no-sync", noSync, "do not flush the file to disk before renaming it into place");
  // Stops with 0 after the help or 2 after a bad command line; -1 goes on.
  if (const int exit = parseCommandLine(app, args); exit >= 0) return exit;
  // The output name is checked before the module is opened, so a name that cannot work is refused
  // without any filtering.
  if (outputPath.empty()) {
    std::fprintf(stderr, "stripehost demo: -o names no file: give the name of the PNG file to write\n");
    return 2;
  }
  // With standard output redirected to a file or a pipe, isatty does not return 1 and "-" is
  // accepted.
  if (outputPath == "-" && isatty(STDOUT_FILENO) == 1) {
    std::fprintf(stderr, "stripehost demo: -o - would write a PNG onto the terminal; redirect standard output\n");
    return 2;
  }
  if (isFolder(outputPath)) {
    std::fprintf(stderr,
                 "stripehost demo: %s is a folder: give the name of the PNG file to write, e.g. "
                 "%s/stripewash-demo.png\n",
                 outputPath.c_str(), outputPath.c_str());
    return 2;
  }
  // The option is phrased as a negative: without --no-sync this passes true. It has to be set
  // before writePng is called below.
  setSyncBeforeRename(!noSync);

  // Declared before session, which is given it, so it is destroyed after session.
  ScriptedPanel noPanel;
  ModuleSession session("demo", noPanel);
  std::string error;
  const PlanarImage before = demoFrame();
  PlanarImage after;
  // The order matters: || skips filterFrame when open fails, so the session's api and instance are
  // not asked for then. Either failure leaves its reason in error.
  if (!session.open(modulePath, error) || !filterFrame(session.api(), session.instance(), before, after, error)) {
    std::fprintf(stderr, "stripehost demo: %s\n", error.c_str());
    // A failure in the work itself returns 1; the 2 above marks a command line that cannot be
    // used.
    return 1;
  }
  if (!writePng(outputPath, sideBySide(before, after), 6, error)) {
    std::fprintf(stderr, "stripehost demo: %s: %s\n", outputPath.c_str(), error.c_str());
    return 1;
  }
  if (outputPath == "-") return 0;  // the frame itself is the output
  // The printed width is worked out from before alone: 1280 * 2 gives 2560 x 720, which is the
  // picture's size as long as the filter keeps the frame's width.
  std::printf("wrote %s: the test frame before (left) and after (right) the filter, %d x %d\n",
              absolute(outputPath).c_str(), before.width * 2, before.height);
  return 0;
}
