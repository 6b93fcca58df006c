/*
 * Turns service calls that carry no context into entries of a MessageLog. The constructor fills
 * the table and puts the log in a per-thread pointer; each show function passes its kind to keep,
 * which finds the log there, stores the message, echoes it and tells the listener. Logs on one
 * thread nest through outer_, so they must be destroyed in reverse order of construction, on the
 * thread that made them.
 */
#include "message_log.h"

#include <cstdio>

#include "callback_guard.h"

namespace {

thread_local MessageLog* currentLog = nullptr;

// A std::string can't be built from a null pointer, so a null line is kept as visible text.
std::string text(const char* line) { return line != nullptr ? line : "(null)"; }

}  // namespace

const char* HostMessage::kindName() const {
  switch (kind) {
    case Info:
      return "info";
    case Error:
      return "error";
    case Warning:
      return "warning";
  }
  return "message";
}

std::string HostMessage::entry(const char* label) const {
  return std::string(label) + " " + kindName() + ": " + firstLine + "\n    " + secondLine + "\n";
}

std::string HostMessage::call() const {
  const char* operation = kind == Info ? "showInfo" : kind == Error ? "showError" : "showWarning";
  return std::string(operation) + "(" + firstLine + ", " + secondLine + ")";
}

struct MessageLogCalls {
  static void keep(HostMessage::Kind kind, const char* firstLine, const char* secondLine) noexcept {
    MessageLog* log = currentLog;
    if (log == nullptr) return;
    guardedCallback(log->failures_, "message", [&] {
      // Stored first, so a listener that throws still leaves the message in messages_.
      log->messages_.push_back({kind, text(firstLine), text(secondLine)});
      const HostMessage& message = log->messages_.back();
      if (log->echoLabel_ != nullptr) std::fputs(message.entry(log->echoLabel_).c_str(), stderr);
      if (log->listener_) log->listener_(message);
    });
  }
  static void showInfo(const char* first, const char* second) noexcept { keep(HostMessage::Info, first, second); }
  static void showError(const char* first, const char* second) noexcept { keep(HostMessage::Error, first, second); }
  static void showWarning(const char* first, const char* second) noexcept { keep(HostMessage::Warning, first, second); }
};

MessageLog::MessageLog(const char* echoLabel) : echoLabel_(echoLabel), outer_(currentLog) {
  service_.showInfo = &MessageLogCalls::showInfo;
  service_.showError = &MessageLogCalls::showError;
  service_.showWarning = &MessageLogCalls::showWarning;
  currentLog = this;
}

MessageLog::~MessageLog() { currentLog = outer_; }
