/*
 * Loads the module and activates its filter server when a check first asks for them, then keeps
 * both for the life of the context. A check that needs the filter calls filter(), which goes
 * through module(), so a module that does not load ends that check too. failCheck ends a check by
 * throwing CheckFailed, which its runner catches and turns into a result. The quoting helpers make
 * a module's text fit for a report line.
 */
#include "check.h"

#include <cstdio>

#include <facts/module_facts.h>

void failCheck(std::string what, std::string expected, std::string came, std::string hint) {
  throw CheckFailed{std::move(what), std::move(expected), std::move(came), std::move(hint)};
}

CheckContext::CheckContext(std::string modulePath, CheckOptions options)
    : modulePath_(std::move(modulePath)), options_(options) {}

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
    const char* const what = "activating the " CLASS_IMAGE_FILTER " server with version 2";
    FilterHandlerTable table{};
    std::string error;
    const std::optional<int32_t> result = module().activate(CLASS_IMAGE_FILTER, kServerName, &table, nullptr, error);
    if (!result) failCheck(what, "a server to activate", error, "see servers-two-in-order");
    if (*result != ActivateOk)
      failCheck(what, "ActivateOk (0)", "code " + std::to_string(*result), "see the activation checks");
    // Read only when of() returns nothing, to name the slot in the finding.
    const char* emptySlot = nullptr;
    filter_ = FilterApi::of(table, emptySlot);
    if (!filter_)
      failCheck(what, "all eight slots filled", std::string("an empty ") + emptySlot + " slot",
                "see activation-fills-eight-slots");
  }
  return *filter_;
}

std::string quoted(const char* text) {
  // Without quotation marks, so a null pointer and the text "null" look different in a report.
  if (text == nullptr) return "null";
  return quoted(std::string(text));
}

std::string quoted(const std::string& text) {
  // A module's text can be of any length: a report line shows its start.
  if (text.size() <= kLongestQuoted) return "\"" + visibleBytes(text.data(), text.size()) + "\"";
  // The count is that of the whole text, not of the part shown.
  return "\"" + visibleBytes(text.data(), kLongestQuoted) + "\"... (" + std::to_string(text.size()) + " bytes)";
}

std::string visibleBytes(const char* bytes, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    // The backslash is escaped as well: a newline shows as \x0a, and a module that wrote those
    // four characters itself shows as \x5cx0a.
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
