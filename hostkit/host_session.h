// The services a host offers a module for the length of one command:
// "Info Messages" printed to standard error under the module's label,
// "LWPanelServices" shown by the given presenter, and the lookupService
// that answers both.
#pragma once

#include <string>

#include <abi/filter_table.h>
#include "filter_module.h"
#include "message_log.h"
#include "panel_host.h"
#include "service_lookup.h"

enum class PanelOutcome { Accepted, Cancelled, Failed };

class HostSession {
 public:
  // Installs the services on the calling thread while it lives. The
  // module's messages are printed as "LABEL info: ...".
  HostSession(PanelPresenter& presenter, const char* messageLabel);
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  static LookupService lookup() { return ScopedServiceLookup::lookup(); }
  const MessageLog& messages() const { return messages_; }

  // Activates the module's panel server for instance and says how the
  // user (or the script) closed the panel; Failed with a message when the
  // server is missing, refuses, or shows no panel.
  PanelOutcome editSettings(const FilterModule& module, FilterInstance instance, std::string& error);

 private:
  // Remembers how the last panel was closed.
  class ClosingRecorder : public PanelPresenter {
   public:
    explicit ClosingRecorder(PanelPresenter& shown) : shown_(shown) {}
    bool present(PanelState& panel) override {
      ++presented;
      accepted = shown_.present(panel);
      return accepted;
    }
    int presented = 0;
    bool accepted = false;

   private:
    PanelPresenter& shown_;
  };

  ClosingRecorder closing_;
  MessageLog messages_;
  PanelHost panels_;
  ScopedServiceLookup lookup_;
};
