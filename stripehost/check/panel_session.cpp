#include "panel_session.h"

#include <hostkit/message_log.h>
#include <hostkit/service_lookup.h>

namespace {

std::string described(const HostMessage& message) {
  const char* operation = message.kind == HostMessage::Info    ? "showInfo"
                          : message.kind == HostMessage::Error ? "showError"
                                                               : "showWarning";
  return std::string(operation) + "(" + message.firstLine + ", " + message.secondLine + ")";
}

}  // namespace

PanelSession runPanel(CheckContext& context, FilterInstance instance, ScriptedPanel& panel, const PanelSetup& setup) {
  const LoadedModule& module = context.module();
  MessageLog log;
  PanelHost host(panel, setup.faults);
  log.onMessage([&host](const HostMessage& message) { host.note(described(message)); });
  ScopedServiceLookup lookup({setup.messages ? log.service() : nullptr, setup.panels ? host.service() : nullptr});
  PanelSession session;
  std::string error;
  session.result = module.activatePanel(instance, ScopedServiceLookup::lookup(), error);
  if (session.result == -1 && !error.empty())
    failCheck("activating the " CLASS_IMAGE_FILTER_PANEL " server", "a server to activate", error,
              "see servers-two-in-order");
  session.calls = host.calls();
  for (const HostMessage& message : log.messages()) session.messages.push_back(described(message));
  session.lookups = lookup.lookups();
  session.livePanels = host.livePanels();
  return session;
}
