// lookupService as the host hands it to activations: it answers from the
// services installed on the calling thread.
#pragma once

#include <string>
#include <vector>

#include <abi/host_services.h>
#include <abi/panel_service.h>

#include "callback_guard.h"

struct HostServiceSet {
  const MessageService* messages = nullptr;  // "Info Messages", or missing
  const PanelService* panels = nullptr;      // "LWPanelServices", or missing
};

// Installs a set for this thread while it lives, over any set installed
// before; lookups of any other name, or of a missing service, give null
// (whatever the mode). Every lookup is counted.
class ScopedServiceLookup {
 public:
  explicit ScopedServiceLookup(HostServiceSet services);
  ~ScopedServiceLookup();
  ScopedServiceLookup(const ScopedServiceLookup&) = delete;
  ScopedServiceLookup& operator=(const ScopedServiceLookup&) = delete;

  // The function to pass as an activation's lookupService. With no set
  // installed on the calling thread it answers null.
  static LookupService lookup();

  // Names looked up since this was installed, with their modes, in order:
  // "Info Messages/0".
  const std::vector<std::string>& lookups() const { return lookups_; }
  const CallbackFailures& callbackFailures() const { return failures_; }

 private:
  HostServiceSet services_;
  ScopedServiceLookup* outer_;
  std::vector<std::string> lookups_;
  CallbackFailures failures_;
  friend struct ServiceLookupCalls;
};
