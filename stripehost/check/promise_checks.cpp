// What the module promises beyond its documented answers: how it draws
// settings it cannot draw as documented, frames past 16-bit sizes, a short
// read, a panel service that fails it, and a quiet standard output.
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>

#include <facts/module_facts.h>

#include "catalogue.h"
#include "check_frames.h"
#include "panel_session.h"
#include "settings_record.h"

namespace {

// Indexed by channel number, in the order the images keep their channels.
const char* const kChannelNames[3] = {"red", "green", "blue"};

// Runs the promised column frames, whose settings are loaded without configure, because save need
// not write such texts back unchanged.
void unusableSettingsFrames(CheckContext& context) {
  const FilterApi& api = context.filter();
  for (const KnownColumnFrame& c : promisedColumnFrames())
    context.run(std::string("the frame '") + c.name + "' (" + c.settings + ")", [&] {
      ScopedInstance instance(api);
      // Texts with infinities and huge factors: how save writes them is for
      // the settings-text checks to judge.
      loadSettingsRecord(api, instance.get(), SceneRecord(std::string(c.settings)));
      const PlanarImage output = filteredKeepingTheRules(api, instance.get(), greyColumn(c.input));
      for (int channel = 0; channel < 3; ++channel) {
        // The input column is grey, so one expected list serves all three channels; they are
        // compared apart to name the one that went wrong.
        const std::vector<int> came = columnValues(output, channel);
        if (came != c.expected) failCheck(kChannelNames[channel], shownList(c.expected), shownList(came), c.hint);
      }
    });
}

// Rows and columns are counted in 32 bits: every row and column past 65,535
// is filtered like the ones before.
void pastSixteenBits(CheckContext& context) {
  // One instance serves both sizes, as processing is not meant to change its settings.
  const FilterApi& api = context.filter();
  ScopedInstance instance(api);
  // A stripe every 4 rows, one row thick, at factor 0.75: rows 0, 4, 8 and so on turn 100 into 75
  // and the rest stay at 100.
  configure(api, instance.get(), "4 0 1 0.75 0");
  const char* const hint = "count rows and columns in 32 bits: frames taller or wider than 65,535 are filtered whole";
  struct Size {
    int32_t width, height;
  };
  // One frame is too tall and one too wide for 16 bits, where 70000 would wrap to 4464. The wide
  // one has 5 rows so that it holds two dark rows, 0 and 4.
  for (const Size size : {Size{1, 70000}, Size{70000, 5}})
    context.run("a " + std::to_string(size.width) + "x" + std::to_string(size.height) +
                    " frame of 100s with \"4 0 1 0.75 0\"",
                [&] {
                  PlanarImage image(size.width, size.height);
                  for (int c = 0; c < 3; ++c) image.channel(c).assign(image.channel(c).size(), 100);
                  const PlanarImage output = filteredKeepingTheRules(api, instance.get(), image);
                  for (int32_t y = 0; y < size.height; ++y)
                    for (int32_t x = 0; x < size.width; ++x) {
                      // Holds past the 16-bit limit as well: row 65536 is a multiple of 4 and must
                      // be 75, row 65537 must be 100.
                      const int expected = y % 4 == 0 ? 75 : 100;
                      for (int c = 0; c < 3; ++c) {
                        const int came = output.channel(c)[output.index(x, y)];
                        if (came != expected)
                          failCheck(std::string(kChannelNames[c]) + " of column " + std::to_string(x) + ", row " +
                                        std::to_string(y),
                                    std::to_string(expected), std::to_string(came), hint);
                      }
                    }
                });
}

// Checks the values a short read leaves, where the settings-text check on short reads only asks
// that two loads agree.
void shortReadValues(CheckContext& context) {
  const FilterApi& api = context.filter();
  for (const KnownShortRead& c : promisedShortReads())
    context.run("a fresh instance loading " + quoted(kShortReadRecord) + " from a read that delivers " +
                    std::to_string(c.delivered) + " bytes, saved",
                [&] {
                  // The comparison below takes the saved text whole, so these cases must not have
                  // an infinite fourth or fifth field, for which savedTextAfterLoading gives only
                  // a beginning.
                  bool prefixOnly = false;
                  const std::string expected = savedTextAfterLoading(c.fields, prefixOnly);
                  // Must be fresh, because a null entry in the case's fields stands for the
                  // default value.
                  ScopedInstance instance(api);
                  SceneRecord record{std::string(kShortReadRecord)};
                  record.deliverOnly(c.delivered);
                  loadSettingsRecord(api, instance.get(), record);
                  expectEqual("", expected, savedText(api, instance.get()),
                              "clear the buffer before read: the bytes read does not deliver are read as zero bytes");
                });
}

// A service that cannot make the panel or loses a control: the activation
// fails with ActivateBadService, leaves no panel and leaves the instance.
void panelServiceFailures(CheckContext& context) {
  // Stricter than serviceFaults in the panel checks, which leaves the result to the module: here
  // each fault must give ActivateBadService and the same saved text as before.
  const FilterApi& api = context.filter();
  const char* const before = "6 1 2 0.5 0.25";
  struct Case {
    const char* what;
    PanelFaults faults;
  };
  // The faults while reading back matter most for the write-back: after three or four controls the
  // module already holds some new values and must still drop them.
  const Case cases[] = {
      {"createPanel returning null", {true, -1, 0}},
      {"nextControl returning null at once", {false, 0, 0}},
      {"nextControl returning null after two controls while showing", {false, 2, 1}},
      {"nextControl returning null after four controls while showing", {false, 4, 1}},
      {"nextControl returning null at once while reading back", {false, 0, 2}},
      {"nextControl returning null after three controls while reading back", {false, 3, 2}},
      {"nextControl returning null after four controls while reading back", {false, 4, 2}},
  };
  const char* const hint = "a panel service that cannot create the panel or loses a control makes the activation "
                           "fail with ActivateBadService (2), the panel destroyed and the instance untouched";
  for (const Case& c : cases)
    context.run(std::string("a panel service with ") + c.what, [&] {
      ScopedInstance instance(api);
      configure(api, instance.get(), before);
      ScriptedPanel panel;
      // Each scripted value differs from the one in place, so even a partial write-back shows:
      // thickness 1 against 2, steps 8 against 6, and darkness 40, which would be saved as 0.6,
      // against 0.5.
      panel.set(kPanelLabels[kThicknessControl], int32_t{1})
          .set(kPanelLabels[kStepsControl], int32_t{8})
          .set(kPanelLabels[kDarknessControl], 40.0);
      PanelSetup setup;
      setup.faults = c.faults;
      const PanelSession session = runPanel(context, instance.get(), panel, setup);
      expectEqual("result", int32_t{ActivateBadService}, session.result, hint);
      expectEqual("panels left", 0, session.livePanels, hint);
      expectEqual("the instance, saved", std::string(before), savedText(api, instance.get()), hint);
    });
}

// Standard output is the host's: a module writes nothing there. It goes to
// a file of its own while the module runs.
class StandardOutputCapture {
 public:
  // Flushes first, or text the host had buffered earlier would land in the file and be blamed on
  // the module. The original descriptor is kept in saved_ for the destructor.
  StandardOutputCapture() {
    std::fflush(stdout);
    file_ = std::tmpfile();
    if (file_ == nullptr) return;
    saved_ = dup(fileno(stdout));
    // When the redirection fails the copy is closed and saved_ goes back to -1, so working() says
    // no and the destructor has nothing to restore.
    if (saved_ >= 0 && dup2(fileno(file_), fileno(stdout)) < 0) {
      close(saved_);
      saved_ = -1;
    }
  }
  // The flush has to come before the descriptor is put back, or text still buffered from the
  // captured stretch would appear on the real standard output.
  ~StandardOutputCapture() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, fileno(stdout));
      close(saved_);
    }
    if (file_ != nullptr) std::fclose(file_);
  }
  // A copy would restore and close the same descriptor and file a second time.
  StandardOutputCapture(const StandardOutputCapture&) = delete;
  StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

  // Ask this before written(), which uses file_ without testing it.
  bool working() const { return file_ != nullptr && saved_ >= 0; }

  // What reached standard output since the last call, C streams flushed.
  std::string written() {
    std::fflush(stdout);
    std::string text;
    // After dup2 standard output and file_ share one file position, so this seek moves the place
    // where the module writes too. Reading on to the end brings it back there, and later output is
    // appended.
    std::fseek(file_, static_cast<long>(read_), SEEK_SET);
    char buffer[256];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, n);
    // The next call starts after what was returned: if this one gave 12 bytes, the next seeks to
    // 12.
    read_ += text.size();
    return text;
  }

 private:
  std::FILE* file_ = nullptr;
  int saved_ = -1;
  size_t read_ = 0;
};

// Goes through the module's operations in stages and looks at the captured output after each, so a
// finding names the stage that wrote.
void silentStandardOutput(CheckContext& context) {
  const FilterApi& api = context.filter();
  const LoadedModule& module = context.module();
  // Until this goes out of scope the host's own standard output lands in the file as well, so
  // nothing in this function may print there.
  StandardOutputCapture capture;
  if (!capture.working())
    failCheck("capturing standard output", "a temporary file for it", "none", "the host could not make one");
  auto expectSilence = [&](const char* what) {
    const std::string written = capture.written();
    // Quotes at most the first 120 bytes, so a chatty module does not flood the report.
    if (!written.empty())
      failCheck(std::string("standard output after ") + what, "nothing", quoted(written.substr(0, 120)),
                "standard output belongs to the host: a module shows messages through \"Info Messages\" only");
  };
  {
    // Declared in an inner block so that both instances are destroyed before the last
    // expectSilence, which covers destroy.
    ScopedInstance instance(api), other(api);
    expectSilence("create");
    loadSettingsRecord(api, instance.get(), SceneRecord(std::string("6 1 2 0.5 0.25")));
    saveSettingsRecord(api, instance.get());
    api.copy(instance.get(), other.get());
    expectSilence("load, save and copy");
    const PlanarImage image = noiseFrame(9, 13, 6);
    FrameHost frame(image);
    frame.run(api, instance.get());
    expectSilence("process");
    ScriptedPanel panel;
    // Darkness 150 fires the capping message, so the activation is watched while it has something
    // to say.
    panel.set(kPanelLabels[kThicknessControl], int32_t{9}).set(kPanelLabels[kDarknessControl], 150.0);
    runPanel(context, instance.get(), panel);
    expectSilence("an accepted panel");
  }
  api.flags();
  api.descriptionLine();
  // A module may leave startup null.
  if (module.record().startup != nullptr) module.record().startup();
  expectSilence("destroy, flags, descriptionLine and startup");
}

}  // namespace

// The ids say promises; the functions behind them are local to this file and are reached through
// this table.
std::vector<Check> promiseChecks() {
  return {
      {"promises-unusable-settings", "promises",
       "settings below what the renderer draws give plain rows, impossible blends are skipped, huge products limited",
       unusableSettingsFrames},
      {"promises-past-16-bits", "promises", "frames of 70000 rows or columns are filtered whole", pastSixteenBits,
       Gate::None, nullptr, 3.0},
      {"promises-short-read", "promises", "a read that delivers fewer than 64 bytes loads as if zero bytes followed",
       shortReadValues},
      {"promises-panel-service-failures", "promises",
       "a panel that cannot be made or loses a control gives ActivateBadService and leaves the instance",
       panelServiceFailures},
      {"promises-silent-standard-output", "promises", "no operation writes to standard output", silentStandardOutput},
  };
}
