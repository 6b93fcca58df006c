// lookupService as the host hands it to activations: it answers from the
// services installed on the calling thread.
#pragma once

#include "../host/host_services.h"
#include <string>
#include <vector>

#include "../panel/panel_service.h"

struct HostServiceSet {
  const MessageService* messages = nullptr;  // "Info Messages", or missing
  const PanelService* panels = nullptr;      // "LWPanelServices", or missing
};

// Installs a set for this thread while it lives; lookups of any other name,
// or of a missing service, give null. Every lookup is counted.
class ScopedServiceLookup {
 public:
  explicit ScopedServiceLookup(HostServiceSet services);
  ~ScopedServiceLookup();
  ScopedServiceLookup(const ScopedServiceLookup&) = delete;
  ScopedServiceLookup& operator=(const ScopedServiceLookup&) = delete;

  static LookupService lookup();

  // Names looked up since this was installed, with their modes, in order:
  // "Info Messages/0".
  const std::vector<std::string>& lookups() const { return lookups_; }

 private:
  HostServiceSet services_;
  ScopedServiceLookup* outer_;
  std::vector<std::string> lookups_;
  friend struct ServiceLookupCalls;
};
