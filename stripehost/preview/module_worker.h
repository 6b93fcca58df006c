// The module behind the preview page, on a thread of its own: the host's
// services answer the thread that installed them, so every call into the
// module (panel, process, save) is made there, one at a time. Requests
// from the server's threads wait for their answer; a render asked for
// while another waits its turn replaces it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "page_values.h"

// 2^25 pixels, an 8K frame: each frame goes to the page whole once, as 4
// bytes a pixel, and is kept decoded, as the page gets it and filtered,
// while shown.
inline constexpr uint64_t kMostPreviewPixels = uint64_t{1} << 25;

struct PreviewFrame {
  std::string name;        // as the frame picker shows it
  std::string path;        // empty for the built-in frame
  std::string exportPath;  // where Export writes it
};

struct PreviewSetup {
  std::string modulePath;
  std::vector<PreviewFrame> frames;
  std::string settingsPath;
  std::vector<std::string> inputPaths;  // never written
};

// A frame for the page, or the part of it the page shows: width, height
// and RGBA bytes, opaque, and where its top-left pixel sits in the frame.
struct PagePicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba;
  int32_t left = 0;
  int32_t top = 0;
};

struct RenderAnswer {
  enum Kind { Drawn, Superseded, Failed } kind = Failed;
  PagePicture picture;
  std::string controlsJson;  // the values the module's panel now shows
  std::string messagesJson;  // what the module said while taking the values
  std::string noBands;       // why the values draw no bands, or empty
  std::string error;
  // Where the render's time went, for the page's own breakdown.
  double panelMs = 0;   // the values through the panel, and its controls read back
  double filterMs = 0;  // the frame copied and filtered
};

struct WriteAnswer {
  bool written = false;
  std::string message;
  std::string path;
};

class ModuleWorker {
 public:
  ModuleWorker() = default;
  ~ModuleWorker();
  ModuleWorker(const ModuleWorker&) = delete;
  ModuleWorker& operator=(const ModuleWorker&) = delete;

  // Loads the module and the settings on the worker's thread; false with a
  // message naming the file when it cannot.
  bool start(PreviewSetup setup, std::string& error);
  void stop();

  // A new page's first view: frames, the controls as the settings file
  // holds them, the files it writes.
  std::string stateJson();
  bool before(size_t frame, PagePicture& picture, std::string& error);
  // The whole frame is filtered, as the module draws it; only region goes
  // back, clipped to the frame.
  // A render older than one its page already sent is answered superseded.
  RenderAnswer render(size_t frame, const PageValues& values, const FrameRegion& region, const RenderOrder& order);
  // Each writes what the page that asked shows: its values go through the
  // panel first.
  WriteAnswer saveSettings(const PageValues& values);
  WriteAnswer exportFrame(size_t frame, const PageValues& values);

 private:
  struct Job {
    std::function<void()> run;
    // Answers a job that will not run, or that failed: with why, or with
    // nothing when a later render replaced it.
    std::function<void(const std::string& why)> cancel;
    bool supersedable = false;     // a render: a later one of its page replaces it while it waits
    RenderOrder order;
  };
  struct Session;

  void submit(Job job);
  void loop();

  PreviewSetup setup_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::map<std::string, uint64_t> latestRender_;  // by page: the sequence of the last render sent
  bool stopping_ = false;
  std::thread thread_;
  Session* session_ = nullptr;  // lives on the worker's thread
};
