/*
 * Answers service lookups by name from the innermost set installed on the calling thread. Each
 * scope remembers the one before it and restores it at its end, so scopes must end in reverse
 * order of creation, on the thread that made them.
 */
#include "service_lookup.h"

#include <cstring>

#include "callback_guard.h"

namespace {

thread_local ScopedServiceLookup* currentLookup = nullptr;

}  // namespace

struct ServiceLookupCalls {
  static void* answer(const char* name, int32_t mode) noexcept {
    ScopedServiceLookup* scope = currentLookup;
    if (scope == nullptr) return nullptr;
    // Logging the lookup may fail; answering it cannot.
    guardedCallback(scope->failures_, "lookupService", [&] {
      scope->lookups_.push_back(std::string(name != nullptr ? name : "(null)") + "/" + std::to_string(mode));
    });
    // Tested after the logging, so that a lookup with a null name is recorded too.
    if (name == nullptr) return nullptr;
    // The tables are the host's; the module only reads them.
    if (std::strcmp(name, SERVICE_MESSAGES) == 0) return const_cast<MessageService*>(scope->services_.messages);
    if (std::strcmp(name, SERVICE_PANELS) == 0) return const_cast<PanelService*>(scope->services_.panels);
    return nullptr;
  }
};

ScopedServiceLookup::ScopedServiceLookup(HostServiceSet services) : services_(services), outer_(currentLookup) {
  currentLookup = this;
}

ScopedServiceLookup::~ScopedServiceLookup() { currentLookup = outer_; }

LookupService ScopedServiceLookup::lookup() { return &ServiceLookupCalls::answer; }
