#include "module_worker.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <system_error>

#include <facts/module_facts.h>
#include <facts/row_bands.h>
#include <hostkit/frame_filter.h>
#include <hostkit/scripted_panel.h>
#include <stripehost/batch/worker_instances.h>
#include <stripehost/image/atomic_file.h>
#include <stripehost/image/demo_frame.h>
#include <stripehost/image/frame_file.h>
#include <stripehost/image/frame_writer.h>
#include <stripehost/image/png_file.h>
#include <stripehost/image/settings_file.h>
#include <stripehost/process/usable_cores.h>
#include <stripehost/session/module_session.h>
#include <stripehost/session/settings_description.h>
#include <stripehost/text/json_text.h>

namespace {

// The session's presenter is fixed for its life; each activation brings
// the panel script of its own.
class ForwardingPresenter : public PanelPresenter {
 public:
  // Passes the call to whatever panel activate set last, so current must be set before the module
  // is asked to edit its settings.
  bool present(PanelState& panel) override { return current->present(panel); }
  PanelPresenter* current = nullptr;
};

// Interleaves three separate colour planes into 4 bytes a pixel, so a 2 by 1 image becomes 8 bytes
// with 255 at positions 3 and 7.
PagePicture opaqueRgba(const PlanarImage& image) {
  PagePicture picture{image.width, image.height, {}};
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  picture.rgba.resize(count * 4);
  uint8_t* out = picture.rgba.data();
  for (size_t i = 0; i < count; ++i, out += 4) {
    out[0] = image.red[i];
    out[1] = image.green[i];
    out[2] = image.blue[i];
    out[3] = 255;
  }
  return picture;
}

std::string kindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

// Compares device and inode numbers rather than names, so a link or another spelling of the path
// still matches. If either path cannot be examined the answer is false, which lets a file that
// does not exist yet be written.
bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Starts at index from, so a caller that noted the message count earlier gets just what was added
// since; with nothing new the result is "[]".
std::string messagesJson(const std::vector<HostMessage>& messages, size_t from) {
  std::string json = "[";
  for (size_t i = from; i < messages.size(); ++i) {
    if (i > from) json += ",";
    json += "{\"kind\":" + jsonString(messages[i].kindName()) + ",\"lines\":[" + jsonString(messages[i].firstLine) +
            "," + jsonString(messages[i].secondLine) + "]}";
  }
  return json + "]";
}

// A picture of region of a width x height frame, clipped to it and at
// least one pixel, its pixels still to be filled.
PagePicture pictureOf(int32_t width, int32_t height, const FrameRegion& region) {
  const auto clip = [](int64_t value, int32_t size) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, size));
  };
  PagePicture picture;
  picture.left = clip(region.left, width - 1);
  picture.top = clip(region.top, height - 1);
  picture.width = std::max(1, clip(region.right, width) - picture.left);
  picture.height = std::max(1, clip(region.bottom, height) - picture.top);
  picture.rgba.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 4);
  return picture;
}

// The rows of a band, and the rows around them its filter reads.
struct RowBand {
  int32_t first, end;               // the rows it gives
  int32_t contextFirst, contextEnd;  // the rows filtered as a frame of its own
};

// The picture's rows in at most `most` bands, each long enough that its
// context does not make the work many times over.
std::vector<RowBand> rowBands(const PagePicture& picture, int32_t frameHeight, const RowBandRule& rule,
                              unsigned most) {
  constexpr int64_t kFewestRows = 64;
  const int64_t rows = picture.height;
  const int64_t shortest = std::max(kFewestRows, 2 * rule.reach);
  const int64_t count = std::clamp<int64_t>(rows / shortest, 1, std::max(1u, most));
  std::vector<RowBand> bands;
  for (int64_t i = 0; i < count; ++i) {
    const int64_t first = picture.top + rows * i / count, end = picture.top + rows * (i + 1) / count;
    const int64_t above = std::max<int64_t>(0, first - rule.reach);
    const int64_t contextFirst = above / rule.period * rule.period;
    const int64_t contextEnd = std::min<int64_t>(frameHeight, end + rule.reach);
    bands.push_back({static_cast<int32_t>(first), static_cast<int32_t>(end), static_cast<int32_t>(contextFirst),
                     static_cast<int32_t>(contextEnd)});
  }
  return bands;
}

}  // namespace

struct ModuleWorker::Session {
  const PreviewSetup& setup;
  ForwardingPresenter presenter;
  ModuleSession module{"preview", presenter};
  std::optional<size_t> decodedIndex;
  // With its origin and kept chunks: Export writes the input's format,
  // metadata and extra channels, as render does.
  DecodedFrame decoded;
  // The frame as the page gets it, and the host that filters a copy of it
  // in place: the page's picture is made with no planes of its own.
  PagePicture decodedPicture;
  // What a page opens with: the settings file as loaded, or as last saved.
  // Each page then sends its own values with every request, so pages do
  // not share the instance's last values.
  std::string openingControls;

  explicit Session(const PreviewSetup& s) : setup(s) {}

  bool open(std::string& error) {
    if (!module.open(setup.modulePath, error)) return false;
    switch (module.loadSettings(setup.settingsPath, error)) {
      case SettingsFileRead::Loaded: break;
      case SettingsFileRead::Missing: break;
      case SettingsFileRead::Failed: error = setup.settingsPath + ": " + error; return false;
    }
    // Found now, not when Save is pressed after the tuning is done.
    if (AtomicFile probe(setup.settingsPath); probe.open(error) == nullptr) {
      error = setup.settingsPath + ": cannot be saved: " + error;
      return false;
    }
    return shownControls(openingControls, error) && frame(0, error) != nullptr;
  }

  PanelOutcome activate(ScriptedPanel& panel, std::string& error) {
    presenter.current = &panel;
    return module.editSettings(error);
  }

  // The panel opened on the instance and cancelled: what it shows now.
  bool shownControls(std::string& json, std::string& error) {
    ScriptedPanel panel;
    panel.cancel();
    if (activate(panel, error) == PanelOutcome::Failed) return false;
    json = "[";
    for (const PageControl& key : kPageControls) {
      const char* const label = kPanelLabels[key.control];
      const ShownControl* control = panel.shown(label);
      if (control == nullptr) {
        error = setup.modulePath + ": the options panel has no control labelled \"" + label + "\"";
        return false;
      }
      std::string choices = "[";
      for (const std::string& choice : control->choices) choices += (choices.size() > 1 ? "," : "") + jsonString(choice);
      // value is exact, for the page to send back while the field is not
      // edited; shown is what the field shows.
      const std::string value =
          control->real ? panelRealText(control->realValue) : std::to_string(control->intValue);
      const std::string shown =
          control->real ? panelFieldText(control->realValue) : std::to_string(control->intValue);
      if (json.size() > 1) json += ",";
      json += "{\"key\":" + jsonString(key.key) + ",\"label\":" + jsonString(control->label) +
              ",\"kind\":" + jsonString(control->real ? "real" : control->choices.empty() ? "whole" : "choice") +
              ",\"choices\":" + choices + "],\"value\":" + jsonString(value) + ",\"shown\":" + jsonString(shown) +
              "}";
    }
    json += "]";
    return true;
  }

  const PlanarImage* frame(size_t index, std::string& error) {
    if (decodedIndex == index) return &decoded.image;
    decodedIndex.reset();  // until the new one is whole
    const PreviewFrame& source = setup.frames.at(index);
    decoded = DecodedFrame();
    if (source.path.empty()) {
      decoded.image = demoFrame();
    } else {
      FrameReadOptions options;
      options.maxPixels = kMostPreviewPixels;
      options.limitNamed = "the most the preview shows, an 8K frame";
      options.threads = usableCores();  // one frame at a time
      if (!readFrame(source.path, options, decoded, error)) {
        error = source.path + ": " + error;
        decoded = DecodedFrame();
        return nullptr;
      }
    }
    decodedPicture = opaqueRgba(decoded.image);
    decodedIndex = index;
    return &decoded.image;
  }

  // Filters with the settings the instance holds now, and puts the result in output, apart from
  // the cached input.
  bool filtered(size_t index, PlanarImage& output, std::string& error) {
    const PlanarImage* input = frame(index, error);
    if (input == nullptr) return false;
    if (!filterFrame(module.api(), module.instance(), *input, output, error)) {
      error = setup.modulePath + ": " + error;
      return false;
    }
    return true;
  }

  // The picture's rows of the filtered frame, filtered in bands at once,
  // each on an instance of its own with the configured settings and as a
  // frame of its own: rowBandRule says which rows around a band the
  // module's picture of it reads, so each band's rows are the whole frame's.
  bool filterBands(PagePicture& picture, std::string& error) {
    int64_t steps = 0, thickness = 0;
    // Settings it cannot read: one band, the whole frame.
    const RowBandRule rule = bandSizes(module.savedSettings().bytes(), steps, thickness)
                                 ? rowBandRule(steps, thickness)
                                 : RowBandRule{1, decodedPicture.height};
    std::vector<RowBand> bands =
        rowBands(picture, decodedPicture.height, rule, usableCores());
    WorkerInstances instances(module.api(), module.instance(), static_cast<unsigned>(bands.size()));
    if (instances.get().empty()) {
      error = "the module's create gave no instance";
      return false;
    }
    if (instances.get().size() < bands.size())
      bands = rowBands(picture, decodedPicture.height, rule, static_cast<unsigned>(instances.get().size()));
    std::vector<std::string> errors(bands.size());
    const auto filterBand = [&](size_t i) noexcept {
      try {
        filterRows(bands[i], instances.get()[i], picture, errors[i]);
      } catch (const std::bad_alloc&) {
        errors[i] = "not enough memory to filter rows " + std::to_string(bands[i].first) + " to " +
                    std::to_string(bands[i].end - 1);
      }
    };
    // A band no thread could be started for is filtered here.
    std::vector<std::thread> threads;
    for (size_t i = 1; i < bands.size(); ++i) try {
        threads.emplace_back(filterBand, i);
      } catch (const std::system_error&) {
        filterBand(i);
      }
    filterBand(0);
    for (std::thread& thread : threads) thread.join();
    for (const std::string& failed : errors)
      if (!failed.empty()) {
        error = failed;
        return false;
      }
    return true;
  }

  // One band's rows of the picture: its context copied and filtered as a
  // frame of its own.
  void filterRows(const RowBand& band, FilterInstance instance, PagePicture& picture, std::string& error) {
    const size_t frameRow = static_cast<size_t>(decodedPicture.width) * 4;
    const uint8_t* source = decodedPicture.rgba.data() + frameRow * static_cast<size_t>(band.contextFirst);
    std::vector<uint8_t> rows(source, source + frameRow * static_cast<size_t>(band.contextEnd - band.contextFirst));
    InterleavedFrameHost host(decodedPicture.width, band.contextEnd - band.contextFirst, 4);
    if (!filterInPlace(host, module.api(), instance, rows.data(), error)) return;
    const size_t shownRow = static_cast<size_t>(picture.width) * 4;
    for (int32_t y = band.first; y < band.end; ++y)
      std::memcpy(picture.rgba.data() + shownRow * static_cast<size_t>(y - picture.top),
                  rows.data() + frameRow * static_cast<size_t>(y - band.contextFirst) +
                      static_cast<size_t>(picture.left) * 4,
                  shownRow);
  }

  // Why path must not be written, or empty when it may be. Only a regular
  // file is written, or a new one: opening a FIFO, or a device, for writing
  // can wait for ever, and the module's one thread with it.
  std::string unwritable(const std::string& path) const {
    for (const std::string& input : setup.inputPaths)
      if (sameFile(path, input)) return "refusing to write " + path + ": it is the input " + input;
    struct stat found {};
    if (stat(path.c_str(), &found) == 0 && !S_ISREG(found.st_mode))
      return "refusing to write " + path + ": it is " + kindOf(found.st_mode) + ", not a regular file";
    return {};
  }

  // The page's values answered into the module's panel, whose rules and
  // messages apply; false with why when it did not take them.
  bool enter(const PageValues& values, std::string& messages, std::string& error) {
    ScriptedPanel panel;
    panel.set(kPanelLabels[kThicknessControl], values.thickness)
        .set(kPanelLabels[kStepsControl], values.steps)
        .set(kPanelLabels[kSoftenControl], values.soften)
        .set(kPanelLabels[kDarknessControl], values.darkness)
        .set(kPanelLabels[kBoostControl], values.boost)
        .accept();
    const size_t heard = module.messages().messages().size();
    if (activate(panel, error) != PanelOutcome::Accepted) {
      if (error.empty()) error = "the options panel was not accepted";
      return false;
    }
    messages = messagesJson(module.messages().messages(), heard);
    if (!panel.problems().empty()) {
      error = "the options panel did not take every value: " + panel.problems().front();
      return false;
    }
    return true;
  }

  RenderAnswer render(size_t index, const PageValues& values, const FrameRegion& region) {
    using Clock = std::chrono::steady_clock;
    const auto since = [](Clock::time_point start) {
      return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    RenderAnswer answer;
    const auto started = Clock::now();
    if (!enter(values, answer.messagesJson, answer.error)) return answer;
    if (!shownControls(answer.controlsJson, answer.error) || frame(index, answer.error) == nullptr) return answer;
    answer.panelMs = since(started);
    const auto filtering = Clock::now();
    answer.picture = pictureOf(decodedPicture.width, decodedPicture.height, region);
    if (!filterBands(answer.picture, answer.error)) {
      answer.error = setup.modulePath + ": " + answer.error;
      return answer;
    }
    answer.filterMs = since(filtering);
    answer.noBands = whyNoBands(module.savedSettings().bytes());
    answer.kind = RenderAnswer::Drawn;
    return answer;
  }

  WriteAnswer save(const PageValues& values) {
    WriteAnswer answer{false, {}, setup.settingsPath};
    answer.message = unwritable(setup.settingsPath);
    if (!answer.message.empty()) return answer;
    std::string messages, error;
    if (!enter(values, messages, answer.message)) return answer;
    const SceneRecord saved = module.savedSettings();
    if (!writeSettingsFile(setup.settingsPath, saved.bytes(), error)) {
      answer.message = setup.settingsPath + ": " + error;
      return answer;
    }
    answer.written = true;
    answer.message = "saved " + setup.settingsPath + ": \"" + saved.text() + "\"";
    std::string controls;
    if (shownControls(controls, error)) openingControls = controls;  // a page opened now starts from the file
    return answer;
  }

  WriteAnswer exportFrame(size_t index, const PageValues& values) {
    const std::string& path = setup.frames.at(index).exportPath;
    WriteAnswer answer{false, {}, path};
    answer.message = unwritable(path);
    if (!answer.message.empty()) return answer;
    PlanarImage output;
    std::string messages, error;
    if (!enter(values, messages, answer.message)) return answer;
    FrameWriteOptions writing;
    writing.png = {1, usableCores()};
    std::string lost;
    if (!filtered(index, output, error) || !writeFrame(path, output, decoded, writing, lost, error)) {
      answer.message = error.rfind(path, 0) == 0 ? error : path + ": " + error;
      return answer;
    }
    answer.written = true;
    answer.message = "exported " + path;
    if (!lost.empty()) answer.message += ", without " + lost;
    return answer;
  }
};

ModuleWorker::~ModuleWorker() { stop(); }

bool ModuleWorker::start(PreviewSetup setup, std::string& error) {
  setup_ = std::move(setup);
  std::promise<std::string> opened;
  std::future<std::string> result = opened.get_future();
  // The Session is built, used and destroyed inside this function, which keeps the module's whole
  // life on one thread. The start-up result travels back through the promise, and start waits for
  // it, so the reference to opened stays valid until then.
  thread_ = std::thread([this, &opened] {
    std::unique_ptr<Session> session;
    std::string failure;
    try {
      session = std::make_unique<Session>(setup_);
      if (!session->open(failure) && failure.empty()) failure = "the module could not be opened";
    } catch (const std::exception& thrown) {
      failure = thrown.what();
    }
    if (!failure.empty()) {
      opened.set_value(failure);
      return;
    }
    // Set before the promise is fulfilled, so a request made once start has returned finds the
    // session in place.
    session_ = session.get();
    opened.set_value({});
    loop();
    session_ = nullptr;
  });
  error = result.get();
  if (error.empty()) return true;
  // After a failed opening the thread is already returning; joining it here leaves the worker
  // without a running thread.
  thread_.join();
  return false;
}

// Blocks until the jobs already queued have run. Calling it again is harmless, because a joined
// thread is no longer joinable.
void ModuleWorker::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, so the worker cannot test the flag, miss the change and then sleep
    // through the notification.
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// Pages are remembered by name until this many have rendered; then the
// record starts again, at worst letting one late render of an old page run.
constexpr size_t kPagesRemembered = 4096;

void ModuleWorker::submit(Job job) {
  bool stale = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_) {
      if (job.supersedable) {
        if (latestRender_.size() >= kPagesRemembered) latestRender_.clear();
        uint64_t& latest = latestRender_[job.order.page];
        stale = job.order.sequence != 0 && job.order.sequence < latest;
        if (!stale) {
          latest = job.order.sequence;
          for (auto waiting = jobs_.begin(); waiting != jobs_.end();) {
            if (!waiting->supersedable || waiting->order.page != job.order.page) {
              ++waiting;
              continue;
            }
            waiting->cancel({});
            waiting = jobs_.erase(waiting);
          }
        }
      }
      if (!stale) {
        jobs_.push_back(std::move(job));
        job = {};
      }
    }
  }
  if (stale) {
    job.cancel({});  // its page has sent a later one
    return;
  }
  if (job.cancel) {
    job.cancel("the preview is stopping");  // nothing more reaches the module
    return;
  }
  wake_.notify_all();
}

void ModuleWorker::loop() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // The queue is tested rather than the flag, so jobs that were waiting when stop was called
      // still run.
      if (jobs_.empty()) return;  // stopping, and every request answered
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // A failure answers its request and leaves the page working.
    std::string failure;
    try {
      // Run without the lock, so other threads can queue or replace requests while the module
      // works.
      job.run();
    } catch (const std::exception& thrown) {
      failure = thrown.what();
    } catch (...) {
      failure = "an unknown failure";
    }
    if (failure.empty()) continue;
    try {
      // The caller is blocked on its future, so a job that threw must still be answered. If the
      // answer was already given, setting it again throws future_error, which is ignored.
      job.cancel(failure);
    } catch (const std::future_error&) {
      // answered before it failed
    }
  }
}

// Each request waits for its answer, so the jobs may refer to the caller's
// locals.
std::string ModuleWorker::stateJson() {
  std::promise<std::string> promise;
  std::future<std::string> answer = promise.get_future();
  submit({[this, &promise] {
            const std::string& controls = session_->openingControls;
            std::string frames = "[";
            for (const PreviewFrame& frame : setup_.frames) {
              if (frames.size() > 1) frames += ",";
              frames += "{\"name\":" + jsonString(frame.name) + ",\"export\":" + jsonString(frame.exportPath) + "}";
            }
            promise.set_value("{\"frames\":" + frames + "],\"settings\":" + jsonString(setup_.settingsPath) +
                              ",\"controls\":" + controls + "}");
          },
          [&promise](const std::string& why) { promise.set_value("{\"error\":" + jsonString(why) + "}"); }, false, {}});
  return answer.get();
}

bool ModuleWorker::before(size_t frame, PagePicture& picture, std::string& error) {
  std::promise<bool> promise;
  std::future<bool> answer = promise.get_future();
  submit({[&] {
            const PlanarImage* input = session_->frame(frame, error);
            if (input != nullptr) picture = session_->decodedPicture;
            promise.set_value(input != nullptr);
          },
          [&](const std::string& why) {
            error = why;
            promise.set_value(false);
          },
          false, {}});
  return answer.get();
}

RenderAnswer ModuleWorker::render(size_t frame, const PageValues& values, const FrameRegion& region,
                                  const RenderOrder& order) {
  std::promise<RenderAnswer> promise;
  std::future<RenderAnswer> answer = promise.get_future();
  submit({[&] { promise.set_value(session_->render(frame, values, region)); },
          [&](const std::string& why) {
            RenderAnswer unanswered;
            unanswered.kind = why.empty() ? RenderAnswer::Superseded : RenderAnswer::Failed;
            unanswered.error = why;
            promise.set_value(std::move(unanswered));
          },
          true, order});
  return answer.get();
}

WriteAnswer ModuleWorker::saveSettings(const PageValues& values) {
  std::promise<WriteAnswer> promise;
  std::future<WriteAnswer> answer = promise.get_future();
  submit({[&] { promise.set_value(session_->save(values)); },
          [&](const std::string& why) { promise.set_value({false, why, {}}); }, false, {}});
  return answer.get();
}

WriteAnswer ModuleWorker::exportFrame(size_t frame, const PageValues& values) {
  std::promise<WriteAnswer> promise;
  std::future<WriteAnswer> answer = promise.get_future();
  submit({[&] { promise.set_value(session_->exportFrame(frame, values)); },
          [&](const std::string& why) { promise.set_value({false, why, {}}); }, false, {}});
  return answer.get();
}
