#include "filter_module.h"

#include <sys/stat.h>

std::unique_ptr<FilterModule> FilterModule::open(const std::string& path, LookupService lookup, std::string& error) {
  // dlopen's own words for a missing file name a search, not the file.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    error = path + ": no module file there (use --module PATH)";
    return nullptr;
  }
  if (!S_ISREG(info.st_mode)) {
    error = path + ": not a module file (not a regular file)";
    return nullptr;
  }
  std::unique_ptr<FilterModule> opened(new FilterModule());
  opened->module_ = LoadedModule::load(path, error);
  if (!opened->module_) return nullptr;
  FilterHandlerTable table{};
  if (!opened->module_->activateFilter(table, error, HOST_INTERFACE_VERSION, lookup)) return nullptr;
  // Every operation a command may call must be there before any instance
  // exists: an instance the host cannot destroy would leak mid-batch.
  const char* const missing = table.create == nullptr        ? "create"
                              : table.destroy == nullptr       ? "destroy"
                              : table.copy == nullptr          ? "copy"
                              : table.load == nullptr          ? "load"
                              : table.save == nullptr          ? "save"
                              : table.process == nullptr       ? "process"
                              : table.flags == nullptr         ? "flags"
                              : table.descriptionLine == nullptr ? "descriptionLine"
                                                               : nullptr;
  if (missing != nullptr) {
    error = path + ": the filter server's activation left its " + missing + " operation empty";
    return nullptr;
  }
  opened->api_ = FilterApi(table);
  return opened;
}
