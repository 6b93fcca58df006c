// Frames: sizes, every corner of the settings, settings the renderer cannot
// draw, and what must hold between and after frames.
#include <chrono>
#include <string>
#include <thread>

#include "catalogue.h"
#include "check_frames.h"
#include "settings_record.h"

namespace {

std::string sizeText(int32_t width, int32_t height) { return std::to_string(width) + "x" + std::to_string(height); }

std::string framed(const std::string& settings, int32_t width, int32_t height) {
  return "a " + sizeText(width, height) + " frame with " + quoted(settings);
}

// Builds a three-bit mask for each row from the recorded fetches, one bit for each colour, and
// wants 7 in every row. A row with only its first and third colours fetched has 1 + 4 = 5 and
// fails. The host must have been recording its trace, and height must be positive, since it sizes
// the vector.
void expectEveryRowFetched(const FrameHost& frame, int32_t height) {
  std::vector<int> fetchedChannels(static_cast<size_t>(height), 0);
  for (const HostCall& call : frame.trace())
    if (call.kind == HostCall::Fetch && call.y >= 0 && call.y < height && call.a >= ChannelRed && call.a <= ChannelBlue)
      fetchedChannels[call.y] |= 1 << (call.a - ChannelRed);
  for (int32_t y = 0; y < height; ++y)
    if (fetchedChannels[y] != 7)
      failCheck("row " + std::to_string(y), "its red, green and blue lines fetched", "not all three",
                "with width 0 or less rows are still fetched, only no pixel is stored");
}

// Runs 28 sizes, the 16 pairs of the grid and 12 odd ones, through a single instance, so large,
// empty and negative frames follow one another on the same settings.
void frameSizes(CheckContext& context) {
  const FilterApi& api = context.filter();
  std::vector<std::pair<int32_t, int32_t>> sizes;
  for (int32_t width : {0, 1, 17, 2027})
    for (int32_t height : {0, 1, 17, 2027}) sizes.emplace_back(width, height);
  for (auto odd : {std::pair<int32_t, int32_t>{3, 5}, {5, 3}, {1, 2}, {2, 1}, {7, 11}, {2027, 3}, {3, 2027}, {-1, 5},
                   {5, -1}, {-5, -5}, {INT32_MIN, 3}, {3, INT32_MIN}})
    sizes.push_back(odd);
  ScopedInstance instance(api);
  for (const auto& [declaredWidth, declaredHeight] : sizes) {
    const int32_t width = declaredWidth, height = declaredHeight;  // a lambda captures no binding
    context.run("a " + sizeText(width, height) + " frame with the default settings", [&] {
      // An image cannot have a negative size, so its sides are raised to 0 while the host still
      // declares the raw numbers. For -1x5 the module is told -1 and 5, and the image behind it is
      // 0x5.
      const PlanarImage image = noiseFrame(std::max(width, 0), std::max(height, 0), 11);
      FrameHost frame(image, width, height);
      // Only the row check for widths of 0 or less reads the trace, so the larger frames do not
      // collect one.
      frame.recordTrace(width <= 0);
      frame.run(api, instance.get());
      expectFrameKeptTheRules(frame);
      // Height is judged first: a 0x0 frame must cause no call at all, while 0x17 must fetch all
      // three colours of 17 rows and store nothing.
      if (height <= 0 && frame.fetchCount() + frame.storeCount() != 0)
        failCheck("", "no host call",
                  std::to_string(frame.fetchCount()) + " fetches, " + std::to_string(frame.storeCount()) + " stores",
                  "return at once when height is 0 or less");
      if (width <= 0 && height > 0) {
        expectEqual("stores", uint64_t{0}, frame.storeCount(), "with width 0 or less no pixel is stored");
        expectEveryRowFetched(frame, height);
      }
    });
  }
}

// Covers every thickness below each step: 23 pairs of step and thickness, times four modes and
// three pairs of factors, make 276 settings. Each is drawn at eight heights, 2208 frames in all.
// Only the frame rules are judged here, not the colours.
void settingsCorners(CheckContext& context) {
  const FilterApi& api = context.filter();
  for (const int32_t step : {2, 3, 4, 5, 7, 8}) {
    for (int32_t thickness = 1; thickness < step; ++thickness) {
      for (const int32_t mode : {0, 1, 2, 3}) {
        for (const char* factors : {"0.75 0", "0.4 0.3", "1.5 -0.2"}) {
          const std::string settings = std::to_string(step) + " " + std::to_string(mode) + " " +
                                       std::to_string(thickness) + " " + factors;
          ScopedInstance instance(api);
          // Loading has a run of its own, so a failure to load is reported under that name and not
          // as a fault of the first frame.
          context.run("loading " + quoted(settings), [&] { configure(api, instance.get(), settings); });
          // The heights sit around the step, where a pattern is cut short or just begins again.
          // For step 4 they are 1, 2, 3, 4, 5, 17, 13 and 31, so 13 holds three whole steps and
          // one more row.
          for (const int32_t height : {1, 2, 3, step, step + 1, 17, 3 * step + 1, 31})
            context.run(framed(settings, 17, height), [&] {
              filteredKeepingTheRules(api, instance.get(), noiseFrame(17, height, static_cast<uint32_t>(height + step)));
            });
        }
      }
    }
  }
}

// Settings loaded from a scene can be anything; the renderer must still
// return, stay inside the frame and store every row.
void unusableSettings(CheckContext& context) {
  const FilterApi& api = context.filter();
  // The numbers stand in the order that settingsCorners builds: step, mode, thickness and the two
  // factors. The int32 limits are there because sums and negations overflow at them: with step and
  // thickness both 2147483647, adding the two no longer fits.
  const char* const confirmed[] = {
      "0 3 1 0.75 0",          "0 0 0 0.75 0",          "-1 3 1 0.75 0",       "-4 0 2 0.75 0",
      "1 3 1 0.75 0",          "1 0 1 0.75 0",          "1 2 5 0.75 0",        "4 3 0 0.75 0",
      "4 0 0 0.75 0",          "4 1 -1 0.75 0",         "4 3 -2147483648 0.75 0", "4 3 4 0.75 0",
      "4 3 5 0.75 0",          "3 3 6 0.75 0",          "4 2 6 0.75 0",        "2 1 2 0.75 0",
      "4 2 3 0.75 0",          "4 3 3 0.75 0",          "-2147483648 3 1 0.75 0", "2147483647 3 2147483647 0.75 0",
      "4 3 2147483647 0.75 0", "4 7 1 0.75 0",          "4 -1 1 0.75 0",
  };
  // Huge and infinite factors; how save writes them is for the
  // settings-text checks to judge, not these.
  const char* const loadedOnly[] = {"4 3 1 1e300 -1e300", "4 3 1 -1e300 1e300", "3 3 2 -2.5e9 3e9",
                                    "4 3 1 1e999 -1e999", "4 3 1 -1e999 1e999", "1 3 1 1e999 0"};
  std::vector<std::pair<std::string, bool>> cases;
  for (const char* text : confirmed) cases.emplace_back(text, true);
  for (const char* text : loadedOnly) cases.emplace_back(text, false);
  for (const auto& [text, loadAndConfirm] : cases) {
    const std::string& settings = text;  // a lambda captures no binding
    const bool confirm = loadAndConfirm;
    ScopedInstance instance(api);
    context.run("loading " + quoted(settings), [&] {
      // Both branches load the text, but only the first goes through configure. Factors such as
      // 1e300 take the plain load, so that the way they are written back cannot fail this check.
      if (confirm)
        configure(api, instance.get(), settings);
      else
        loadSettingsRecord(api, instance.get(), SceneRecord(settings));
    });
    // Width is only 5, which keeps the many cases quick. Heights from 1 to 481 let a bad step or
    // thickness go wrong both at once and far down the frame.
    for (const int32_t height : {1, 2, 9, 10, 13, 481})
      context.run(framed(settings, 5, height), [&] {
        filteredKeepingTheRules(api, instance.get(), noiseFrame(5, height, static_cast<uint32_t>(height)));
      });
  }
}

void inputUntouchedAndNothingAfterReturn(CheckContext& context) {
  const FilterApi& api = context.filter();
  for (const char* settings : {kDefaultSettingsText, "2 3 1 0.5 0.5", "5 2 4 0 -1"})
    context.run(framed(settings, 23, 37), [&] {
      ScopedInstance instance(api);
      configure(api, instance.get(), settings);
      const PlanarImage image = noiseFrame(23, 37, 8);
      // Taken before the run, as the reference for the input. A module that writes through a
      // fetched line changes image and leaves this copy alone.
      const PlanarImage copy = image;
      FrameHost frame(image);
      frame.run(api, instance.get());
      // The counts are read as soon as the run returns, then compared again after a 30 ms pause.
      // The pause gives a thread left running by the module time to call the host, and frame is
      // still alive to count that call.
      const uint64_t fetches = frame.fetchCount(), stores = frame.storeCount();
      if (!sameColour(image, copy))
        failCheck("the input lines", "unchanged", "written through",
                  "fetched lines are the host's: read them, never write them");
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      if (frame.fetchCount() != fetches || frame.storeCount() != stores)
        failCheck("", "no host call after process returned", "calls after it returned",
                  "do all of a frame's work inside process, on the host's thread");
    });
}

// The repeat on the same instance shows state carried from one frame to the next, and the second
// instance shows output that depends on which instance draws. The second instance filters only if
// the repeat matched.
void sameFrameTwice(CheckContext& context) {
  const FilterApi& api = context.filter();
  for (const char* settings : {kDefaultSettingsText, "5 1 3 0.3 0.7", "3 3 3 0.75 0"})
    context.run(framed(settings, 31, 43) + " filtered twice, and by a second instance", [&] {
      ScopedInstance instance(api), other(api);
      configure(api, instance.get(), settings);
      configure(api, other.get(), settings);
      const PlanarImage image = noiseFrame(31, 43, 9);
      const PlanarImage first = filtered(api, instance.get(), image);
      if (!sameColour(first, filtered(api, instance.get(), image)) || !sameColour(first, filtered(api, other.get(), image)))
        failCheck("", "the same output each time", "different outputs",
                  "a frame's output depends on its input and the settings alone");
    });
}

// The fresh instance sees only the second frame and gives the reference. The used one draws a
// different, taller frame first, with 31 rows against 29, so both row data and row counts could
// carry over. Its first output is dropped, as only the effect on the next frame matters.
void noRowLeaksIntoTheNext(CheckContext& context) {
  const FilterApi& api = context.filter();
  for (const char* settings : {kDefaultSettingsText, "3 3 3 0.75 0", "1 3 1 0.75 0", "4 3 4 0.5 0", "2 2 5 0.75 0"})
    context.run(framed(settings, 13, 29) + " after a 13x31 frame", [&] {
      ScopedInstance fresh(api), used(api);
      configure(api, fresh.get(), settings);
      configure(api, used.get(), settings);
      const PlanarImage next = noiseFrame(13, 29, 2);
      const PlanarImage alone = filtered(api, fresh.get(), next);
      PlanarImage earlier = noiseFrame(13, 31, 1);
      filtered(api, used.get(), earlier);
      // What a line of the earlier frame showed is gone: a renderer that kept
      // it would now see other values.
      for (int c = 0; c < 3; ++c) earlier.channel(c).assign(earlier.channel(c).size(), 0xFF);
      if (!sameColour(alone, filtered(api, used.get(), next)))
        failCheck("", "the output it has on its own", "a different output",
                  "keep no line or row from one call of process to the next");
    });
}

}  // namespace

// None of these entries sets a gate, so they keep the default, and each check makes its own
// instances instead of relying on an earlier one.
std::vector<Check> frameChecks() {
  return {
      {"frames-sizes", "frames",
       "sizes 0, 1, 17, 2027 and odd ones in both directions: inside the frame, every row stored", frameSizes},
      {"frames-settings-corners", "frames",
       "every softening mode, thickness 1 to step - 1, step 2 and up: inside the frame, every row stored",
       settingsCorners},
      {"frames-unusable-settings", "frames",
       "step or thickness 0 or negative, thickness not below step, huge factors: process returns, stays inside, "
       "stores every row",
       unusableSettings},
      {"frames-input-untouched", "frames", "process never writes the input lines and calls nothing after it returns",
       inputUntouchedAndNothingAfterReturn},
      {"frames-same-twice", "frames", "the same frame twice, or by two instances, gives the same output",
       sameFrameTwice},
      {"frames-no-leak", "frames", "no row of one frame enters the next", noRowLeaksIntoTheNext},
  };
}
