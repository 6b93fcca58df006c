// The host's "Info Messages" service: keeps every message the module shows
// and, when asked, prints each to standard error as a labelled entry.
#pragma once

#include <string>
#include <vector>

#include "../host/host_services.h"

struct HostMessage {
  enum Kind { Info, Error, Warning } kind;
  std::string firstLine;
  std::string secondLine;
};

class MessageLog {
 public:
  explicit MessageLog(bool echoToStderr = false);
  ~MessageLog();
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  // The table lookupService hands out; valid while this lives.
  const MessageService* service() const { return &service_; }
  const std::vector<HostMessage>& messages() const { return messages_; }

 private:
  MessageService service_{};
  bool echo_;
  std::vector<HostMessage> messages_;
  friend struct MessageLogCalls;
};
