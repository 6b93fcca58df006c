#include "module_worker.h"

#include <sys/stat.h>

#include <future>
#include <memory>
#include <optional>

#include <facts/module_facts.h>
#include <hostkit/frame_filter.h>
#include <hostkit/scripted_panel.h>
#include <stripehost/image/demo_frame.h>
#include <stripehost/image/frame_file.h>
#include <stripehost/image/png_file.h>
#include <stripehost/image/settings_file.h>
#include <stripehost/session/module_session.h>
#include <stripehost/text/json_text.h>

namespace {

// The session's presenter is fixed for its life; each activation brings
// the panel script of its own.
class ForwardingPresenter : public PanelPresenter {
 public:
  bool present(PanelState& panel) override { return current->present(panel); }
  PanelPresenter* current = nullptr;
};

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

bool sameFile(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::string messagesJson(const std::vector<HostMessage>& messages, size_t from) {
  std::string json = "[";
  for (size_t i = from; i < messages.size(); ++i) {
    if (i > from) json += ",";
    json += "{\"kind\":" + jsonString(messages[i].kindName()) + ",\"lines\":[" + jsonString(messages[i].firstLine) +
            "," + jsonString(messages[i].secondLine) + "]}";
  }
  return json + "]";
}

}  // namespace

struct ModuleWorker::Session {
  const PreviewSetup& setup;
  ForwardingPresenter presenter;
  ModuleSession module{"preview", presenter};
  std::optional<size_t> decodedIndex;
  PlanarImage decoded;

  explicit Session(const PreviewSetup& s) : setup(s) {}

  bool open(std::string& error) {
    if (!module.open(setup.modulePath, error)) return false;
    switch (module.loadSettings(setup.settingsPath, error)) {
      case SettingsFileRead::Loaded: break;
      case SettingsFileRead::Missing: break;
      case SettingsFileRead::Failed: error = setup.settingsPath + ": " + error; return false;
    }
    std::string controls;
    return shownControls(controls, error) && frame(0, error) != nullptr;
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
      const std::string value =
          control->real ? panelRealText(control->realValue) : std::to_string(control->intValue);
      if (json.size() > 1) json += ",";
      json += "{\"key\":" + jsonString(key.key) + ",\"label\":" + jsonString(control->label) +
              ",\"kind\":" + jsonString(control->real ? "real" : control->choices.empty() ? "whole" : "choice") +
              ",\"choices\":" + choices + "],\"value\":" + jsonString(value) + "}";
    }
    json += "]";
    return true;
  }

  const PlanarImage* frame(size_t index, std::string& error) {
    if (decodedIndex == index) return &decoded;
    const PreviewFrame& source = setup.frames.at(index);
    if (source.path.empty()) {
      decoded = demoFrame();
    } else {
      DecodedFrame png;
      if (!readFrame(source.path, {kMostPreviewPixels}, png, error)) {
        error = source.path + ": " + error;
        decodedIndex.reset();
        return nullptr;
      }
      decoded = std::move(png.image);
    }
    decodedIndex = index;
    return &decoded;
  }

  bool filtered(size_t index, PlanarImage& output, std::string& error) {
    const PlanarImage* input = frame(index, error);
    if (input == nullptr) return false;
    if (!filterFrame(module.api(), module.instance(), *input, output, error)) {
      error = setup.modulePath + ": " + error;
      return false;
    }
    return true;
  }

  // Why path must not be written, or empty when it may be.
  std::string inputAt(const std::string& path) const {
    for (const std::string& input : setup.inputPaths)
      if (sameFile(path, input)) return "refusing to write " + path + ": it is the input " + input;
    return {};
  }

  RenderAnswer render(size_t index, const PageValues& values) {
    RenderAnswer answer;
    ScriptedPanel panel;
    panel.set(kPanelLabels[kThicknessControl], values.thickness)
        .set(kPanelLabels[kStepsControl], values.steps)
        .set(kPanelLabels[kSoftenControl], values.soften)
        .set(kPanelLabels[kDarknessControl], values.darkness)
        .set(kPanelLabels[kBoostControl], values.boost)
        .accept();
    const size_t heard = module.messages().messages().size();
    if (activate(panel, answer.error) != PanelOutcome::Accepted) {
      if (answer.error.empty()) answer.error = "the options panel was not accepted";
      return answer;
    }
    answer.messagesJson = messagesJson(module.messages().messages(), heard);
    if (!panel.problems().empty()) {
      answer.error = "the options panel did not take every value: " + panel.problems().front();
      return answer;
    }
    PlanarImage output;
    if (!shownControls(answer.controlsJson, answer.error) || !filtered(index, output, answer.error)) return answer;
    answer.picture = opaqueRgba(output);
    answer.kind = RenderAnswer::Drawn;
    return answer;
  }

  WriteAnswer save() {
    WriteAnswer answer{false, {}, setup.settingsPath};
    answer.message = inputAt(setup.settingsPath);
    if (!answer.message.empty()) return answer;
    const SceneRecord saved = module.savedSettings();
    std::string error;
    if (!writeSettingsFile(setup.settingsPath, saved.bytes(), error)) {
      answer.message = setup.settingsPath + ": " + error;
      return answer;
    }
    answer.written = true;
    answer.message = "saved " + setup.settingsPath + ": \"" + saved.text() + "\"";
    return answer;
  }

  WriteAnswer exportFrame(size_t index) {
    const std::string& path = setup.frames.at(index).exportPath;
    WriteAnswer answer{false, {}, path};
    answer.message = inputAt(path);
    if (!answer.message.empty()) return answer;
    PlanarImage output;
    std::string error;
    if (!filtered(index, output, error) || !writePng(path, output, 1, error)) {
      answer.message = error.rfind(path, 0) == 0 ? error : path + ": " + error;
      return answer;
    }
    answer.written = true;
    answer.message = "exported " + path;
    return answer;
  }
};

ModuleWorker::~ModuleWorker() { stop(); }

bool ModuleWorker::start(PreviewSetup setup, std::string& error) {
  setup_ = std::move(setup);
  std::promise<std::string> opened;
  std::future<std::string> result = opened.get_future();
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
    session_ = session.get();
    opened.set_value({});
    loop();
    session_ = nullptr;
  });
  error = result.get();
  if (error.empty()) return true;
  thread_.join();
  return false;
}

void ModuleWorker::stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ModuleWorker::submit(Job job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stopping_) {
      if (job.supersedable)
        for (auto waiting = jobs_.begin(); waiting != jobs_.end();) {
          if (!waiting->supersedable) {
            ++waiting;
            continue;
          }
          waiting->cancel({});
          waiting = jobs_.erase(waiting);
        }
      jobs_.push_back(std::move(job));
      job = {};
    }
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
      if (jobs_.empty()) return;  // stopping, and every request answered
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // A failure answers its request and leaves the page working.
    std::string failure;
    try {
      job.run();
    } catch (const std::exception& thrown) {
      failure = thrown.what();
    } catch (...) {
      failure = "an unknown failure";
    }
    if (failure.empty()) continue;
    try {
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
            std::string controls, error;
            if (!session_->shownControls(controls, error)) controls = "[]";
            std::string frames = "[";
            for (const PreviewFrame& frame : setup_.frames) {
              if (frames.size() > 1) frames += ",";
              frames += "{\"name\":" + jsonString(frame.name) + ",\"export\":" + jsonString(frame.exportPath) + "}";
            }
            promise.set_value("{\"frames\":" + frames + "],\"settings\":" + jsonString(setup_.settingsPath) +
                              ",\"controls\":" + controls + ",\"error\":" + jsonString(error) + "}");
          },
          [&promise](const std::string& why) { promise.set_value("{\"error\":" + jsonString(why) + "}"); }, false});
  return answer.get();
}

bool ModuleWorker::before(size_t frame, PagePicture& picture, std::string& error) {
  std::promise<bool> promise;
  std::future<bool> answer = promise.get_future();
  submit({[&] {
            const PlanarImage* input = session_->frame(frame, error);
            if (input != nullptr) picture = opaqueRgba(*input);
            promise.set_value(input != nullptr);
          },
          [&](const std::string& why) {
            error = why;
            promise.set_value(false);
          },
          false});
  return answer.get();
}

RenderAnswer ModuleWorker::render(size_t frame, const PageValues& values) {
  std::promise<RenderAnswer> promise;
  std::future<RenderAnswer> answer = promise.get_future();
  submit({[&] { promise.set_value(session_->render(frame, values)); },
          [&](const std::string& why) {
            RenderAnswer unanswered;
            unanswered.kind = why.empty() ? RenderAnswer::Superseded : RenderAnswer::Failed;
            unanswered.error = why;
            promise.set_value(std::move(unanswered));
          },
          true});
  return answer.get();
}

WriteAnswer ModuleWorker::saveSettings() {
  std::promise<WriteAnswer> promise;
  std::future<WriteAnswer> answer = promise.get_future();
  submit({[&] { promise.set_value(session_->save()); },
          [&](const std::string& why) { promise.set_value({false, why, {}}); }, false});
  return answer.get();
}

WriteAnswer ModuleWorker::exportFrame(size_t frame) {
  std::promise<WriteAnswer> promise;
  std::future<WriteAnswer> answer = promise.get_future();
  submit({[&] { promise.set_value(session_->exportFrame(frame)); },
          [&](const std::string& why) { promise.set_value({false, why, {}}); }, false});
  return answer.get();
}
