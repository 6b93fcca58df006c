/*
 * Builds the --version text; a module that cannot be read leaves just stripehost's own line.
 */
#include "version.h"

#include <stripehost/module_file/module_file.h>

#include "command_line.h"

const char* versionLine() { return "stripehost " STRIPEHOST_VERSION; }

std::string versionReport() {
  std::string report = std::string(versionLine()) + "\n";
  const std::string module = defaultModulePath();
  ModuleFile file;
  std::string error;
  if (!readModuleFile(module, file, error)) return report;
  std::string identity;
  if (!file.buildId.empty()) identity = ", build id " + file.buildId;
  // Assigned last, so a file version replaces the build id when a module has both.
  if (!file.fileVersion.empty()) identity = ", version " + file.fileVersion;
  return report + "module " + module + ": " + file.description + identity + "\n";
}
