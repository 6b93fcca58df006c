/*
 * Activates the panel server once against a scripted panel and copies what the host's services
 * recorded into a PanelSession. The log, host and lookup end with the call, so results are
 * gathered before it returns.
 */
#include "panel_session.h"

#include <facts/module_facts.h>
#include <hostkit/message_log.h>
#include <hostkit/service_lookup.h>

PanelSession runPanel(CheckContext& context, FilterInstance instance, ScriptedPanel& panel, const PanelSetup& setup) {
  const LoadedModule& module = context.module();
  MessageLog log;
  PanelHost host(panel, setup.faults);
  // Passes each message on to the panel host, so its log keeps messages and panel calls in one
  // sequence.
  log.onMessage([&host](const HostMessage& message) { host.note(message.call()); });
  ScopedServiceLookup lookup({setup.messages ? log.service() : nullptr, setup.panels ? host.service() : nullptr});
  std::string error;
  const std::optional<int32_t> result =
      module.activate(CLASS_IMAGE_FILTER_PANEL, kServerName, instance, ScopedServiceLookup::lookup(), error);
  // The dereference below counts on failCheck not returning.
  if (!result)
    failCheck("activating the " CLASS_IMAGE_FILTER_PANEL " server", "a server to activate", error,
              "see servers-two-in-order");
  PanelSession session;
  session.result = *result;
  session.calls = host.calls();
  for (const HostMessage& message : log.messages()) session.messages.push_back(message.call());
  session.lookups = lookup.lookups();
  session.livePanels = host.livePanels();
  return session;
}
