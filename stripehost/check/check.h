// One named check of a module file, and what a check uses while it runs in
// its own process: the module loaded there, and ways to report.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <hostkit/filter_api.h>
#include <hostkit/loaded_module.h>

class CheckContext;

// What the command line sets for every check of a run; a check's process
// inherits it.
struct CheckOptions {
  double speedLimit = 4.0;  // the largest ratio of process to a pass-through that passes
};
CheckOptions& checkOptions();

struct Check {
  const char* name;         // stable, kebab-case
  const char* group;        // "file", "servers", ...
  const char* description;  // one line
  void (*run)(CheckContext& context);
  double timeScale = 1.0;   // multiplies the time limit, for checks that are slow by nature
};

// Thrown by a check when the module breaks the contract; the runner turns
// it into a "failed" line.
struct CheckFailed {
  std::string what;      // which case, which value
  std::string expected;
  std::string came;
  std::string hint;      // how to fix it
};

[[noreturn]] void failCheck(std::string what, std::string expected, std::string came, std::string hint);

class CheckContext {
 public:
  explicit CheckContext(std::string modulePath);
  ~CheckContext();
  CheckContext(const CheckContext&) = delete;
  CheckContext& operator=(const CheckContext&) = delete;

  const std::string& modulePath() const { return modulePath_; }

  // The module loaded as the host loads it, and its filter server activated
  // with version 2; each fails the check when the module cannot get there.
  const LoadedModule& module();
  const FilterApi& filter();

  // A figure printed with the result; a warning marks the result without
  // making it a failure.
  void note(std::string text) { notes_.push_back(std::move(text)); }
  void warn(std::string text) {
    warned_ = true;
    notes_.push_back(std::move(text));
  }
  const std::vector<std::string>& notes() const { return notes_; }
  bool warned() const { return warned_; }

  // Names the case about to run, so that a crash or a hang in it can be
  // reported with its name.
  void at(const std::string& caseName) {
    if (caseListener_) caseListener_(caseName);
  }
  void onCase(std::function<void(const std::string&)> listener) { caseListener_ = std::move(listener); }

 private:
  std::string modulePath_;
  std::unique_ptr<LoadedModule> module_;
  std::unique_ptr<FilterApi> filter_;
  std::vector<std::string> notes_;
  bool warned_ = false;
  std::function<void(const std::string&)> caseListener_;
};

// Values as a finding shows them.
std::string quoted(const char* text);
std::string quoted(const std::string& text);
// Every byte visible: printable ASCII as is, the rest as \xNN.
std::string visibleBytes(const char* bytes, size_t count);

template <class Value>
std::string shown(const Value& value) {
  std::ostringstream out;
  out.precision(17);
  out << value;
  return out.str();
}

inline std::string shown(const std::string& value) { return quoted(value); }
inline std::string shown(const char* value) { return quoted(value); }

template <class Value>
std::string shownList(const std::vector<Value>& values) {
  std::string text = "{";
  for (size_t i = 0; i < values.size(); ++i) text += (i == 0 ? "" : ", ") + shown(values[i]);
  return text + "}";
}

template <class Value>
void expectEqual(const std::string& what, const Value& expected, const Value& came, const std::string& hint) {
  if (!(expected == came)) failCheck(what, shown(expected), shown(came), hint);
}
