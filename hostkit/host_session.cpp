/*
 * Ties one command's services together and judges a settings panel by two signs: the code the
 * server returned, and what closing_ saw of the panel being shown.
 */
#include "host_session.h"

HostSession::HostSession(PanelPresenter& presenter, const char* messageLabel)
    : closing_(presenter),
      messages_(messageLabel),
      panels_(closing_),
      lookup_({messages_.service(), panels_.service()}) {}

PanelOutcome HostSession::editSettings(const FilterModule& module, FilterInstance instance, std::string& error) {
  // A count left from an earlier edit would pass for a panel shown in this one.
  closing_.presented = 0;
  const std::optional<int32_t> code = module.activatePanel(instance, lookup(), error);
  if (!code) return PanelOutcome::Failed;
  if (*code != ActivateOk) {
    error = module.module().path() + ": the panel server refused activation with code " + std::to_string(*code);
    return PanelOutcome::Failed;
  }
  if (closing_.presented == 0) {
    error = module.module().path() + ": the panel server showed no panel";
    return PanelOutcome::Failed;
  }
  // If several panels were shown, the last one decides.
  return closing_.accepted ? PanelOutcome::Accepted : PanelOutcome::Cancelled;
}
