#include "check.h"

#include <cstdio>

void failCheck(std::string what, std::string expected, std::string came, std::string hint) {
  throw CheckFailed{std::move(what), std::move(expected), std::move(came), std::move(hint)};
}

CheckOptions& checkOptions() {
  static CheckOptions options;
  return options;
}

CheckContext::CheckContext(std::string modulePath) : modulePath_(std::move(modulePath)) {}

CheckContext::~CheckContext() = default;

const LoadedModule& CheckContext::module() {
  if (!module_) {
    std::string error;
    module_ = LoadedModule::load(modulePath_, error);
    if (!module_)
      failCheck("loading the module as a host does", "a module this host accepts", error,
                "see the file checks for the details");
  }
  return *module_;
}

const FilterApi& CheckContext::filter() {
  if (!filter_) {
    FilterHandlerTable table{};
    std::string error;
    if (!module().activateFilter(table, error))
      failCheck("activating the " CLASS_IMAGE_FILTER " server with version 2", "ActivateOk (0)", error,
                "see the activation checks");
    filter_.reset(new FilterApi(table));
  }
  return *filter_;
}

std::string quoted(const char* text) {
  if (text == nullptr) return "null";
  return quoted(std::string(text));
}

std::string quoted(const std::string& text) { return "\"" + visibleBytes(text.data(), text.size()) + "\""; }

std::string visibleBytes(const char* bytes, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte >= 32 && byte < 127 && byte != '\\') {
      text += static_cast<char>(byte);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text += escaped;
    }
  }
  return text;
}
