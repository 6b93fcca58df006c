#include "filter_module.h"

#include <sys/stat.h>

std::unique_ptr<FilterModule> FilterModule::open(const std::string& path, const std::string& serverName,
                                                 LookupService lookup, std::string& error) {
#if !defined(_WIN32)
  // dlopen's own words for a missing file name a search, not the file. A
  // bare name on Windows is the DLL beside the program, as LoadLibrary
  // looks for it first.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    error = path + ": no module file there (use --module PATH)";
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    error = path + ": not a module file (not a regular file)";
    return nullptr;
  }
#endif
  std::unique_ptr<FilterModule> opened(new FilterModule());
  opened->serverName_ = serverName;
  opened->module_ = LoadedModule::load(path, error);
  if (!opened->module_) return nullptr;
  FilterHandlerTable table{};
  const std::optional<int32_t> result =
      opened->module_->activate(CLASS_IMAGE_FILTER, serverName.c_str(), &table, lookup, error);
  if (!result) return nullptr;
  if (*result != ActivateOk) {
    error = path + ": the filter server refused activation with code " + std::to_string(*result);
    return nullptr;
  }
  // Every operation a command may call must be there before any instance
  // exists: an instance the host cannot destroy would leak mid-batch.
  const char* emptySlot = nullptr;
  opened->api_ = FilterApi::of(table, emptySlot);
  if (!opened->api_) {
    error = path + ": the filter server's activation left its " + emptySlot + " operation empty";
    return nullptr;
  }
  return opened;
}

std::unique_ptr<ScopedInstance> FilterModule::makeInstance(std::string& error) const {
  auto instance = std::make_unique<ScopedInstance>(*api_);
  if (instance->get() != nullptr) return instance;
  error = "the module's create gave no instance";
  return nullptr;
}

std::optional<int32_t> FilterModule::activatePanel(FilterInstance instance, LookupService lookup,
                                                   std::string& error) const {
  return module_->activate(CLASS_IMAGE_FILTER_PANEL, serverName_.c_str(), instance, lookup, error);
}
