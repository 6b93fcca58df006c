// The host's "Info Messages" service: keeps every message the module shows
// and, when asked, prints each to standard error as a labelled entry.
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
  // The message as stderr shows it, e.g.
  // "stripewash info: Darken Amount can only\n    be a maximum of 100%\n".
  std::string entry() const;
};

// The service's calls carry no context, so they go to the MessageLog that is
// current on the calling thread: the one constructed last and still alive.
class MessageLog {
 public:
  explicit MessageLog(bool echoToStderr = false);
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
  bool echo_;
  MessageLog* outer_;
  std::vector<HostMessage> messages_;
  std::function<void(const HostMessage&)> listener_;
  CallbackFailures failures_;
  friend struct MessageLogCalls;
};
