// The host's "Info Messages" service: keeps every message the module shows
// and, when given a label, prints each to standard error under it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <abi/host_services.h>

#include "callback_guard.h"

struct HostMessage {
  enum Kind { Info, Error, Warning } kind;
  std::string firstLine;
  std::string secondLine;

  // "info", "error" or "warning".
  const char* kindName() const;
  // The message as standard error shows it under label, e.g.
  // "stripewash info: Darken Amount can only\n    be a maximum of 100%\n".
  std::string entry(const char* label) const;
  // The call that showed it: "showInfo(Darken Amount can only, be a maximum of 100%)".
  std::string call() const;
};

// The service's calls carry no context, so they go to the MessageLog that is
// current on the calling thread: the one constructed last and still alive.
class MessageLog {
 public:
  // With a label, each message is also printed to standard error.
  explicit MessageLog(const char* echoLabel = nullptr);
  ~MessageLog();
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  // The table lookupService hands out; valid while this lives.
  const MessageService* service() const { return &service_; }
  const std::vector<HostMessage>& messages() const { return messages_; }

  // Called with each message as it arrives, after it is kept: a host can
  // show it in its own place, a test can put it in sequence with other calls.
  void onMessage(std::function<void(const HostMessage&)> listener) { listener_ = std::move(listener); }

  // Messages that could not be kept or shown (no memory, a listener that
  // threw); the module's call returned all the same.
  const CallbackFailures& callbackFailures() const { return failures_; }

 private:
  MessageService service_{};
  const char* echoLabel_;
  MessageLog* outer_;
  std::vector<HostMessage> messages_;
  std::function<void(const HostMessage&)> listener_;
  CallbackFailures failures_;
  friend struct MessageLogCalls;
};
