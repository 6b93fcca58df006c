// One named check of a module file as the catalogue lists it, and what a
// check uses while it runs in its own process: the module loaded there,
// the run's options, its cases and ways to report.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <hostkit/filter_api.h>
#include <hostkit/loaded_module.h>

class CheckContext;

// The largest ratio of the module's process to a pass-through over a
// 3840x2160 frame that passes, unless the run says otherwise.
inline constexpr double kDefaultSpeedLimit = 4.0;
// What one check's process may hold: far more than any check needs.
inline constexpr uint64_t kDefaultMemoryLimitBytes = uint64_t{2} << 30;

// The time stripehost info gives the module to show what it is.
inline constexpr double kInfoTimeLimitSeconds = 10.0;

// What the command line sets for every check of a run; a check's process is
// told it on its own command line.
struct CheckOptions {
  double speedLimit = kDefaultSpeedLimit;
  uint64_t memoryLimitBytes = kDefaultMemoryLimitBytes;  // per check's process
};

// A check the later ones depend on: when it does not pass, the checks after
// it in the catalogue are skipped, every one or only those outside the file
// group.
enum class Gate { None, SkipsEveryLaterCheck, SkipsLaterModuleChecks };

struct Check {
  const char* name;    // stable, kebab-case
  const char* group;   // "file", "servers", ...
  const char* proves;  // one line: what a pass shows
  void (*run)(CheckContext& context);
  Gate gate = Gate::None;
  const char* skipReason = nullptr;  // a gate's: what its failure says of the checks it skips
  double timeScale = 1.0;            // multiplies the time limit, for checks that are slow by nature
};

// Thrown by a check when the module breaks the contract; the runner turns
// it into a "failed" line. Inside a case, what names the detail and the
// case's name is put before it.
struct CheckFailed {
  std::string what;  // which case, which value
  std::string expected;
  std::string came;
  std::string hint;  // how to fix it
};

[[noreturn]] void failCheck(std::string what, std::string expected, std::string came, std::string hint);

class CheckContext {
 public:
  CheckContext(std::string modulePath, CheckOptions options);
  ~CheckContext();
  CheckContext(const CheckContext&) = delete;
  CheckContext& operator=(const CheckContext&) = delete;

  const std::string& modulePath() const { return modulePath_; }
  const CheckOptions& options() const { return options_; }

  // The module loaded as the host loads it, and its filter server activated
  // with version 2 and every slot filled; each fails the check, saying why,
  // when the module cannot get there.
  const LoadedModule& module();
  const FilterApi& filter();

  // Runs one case of the check. The case is named before its body runs, so
  // a crash or a hang in it is reported under its name, and a finding in it
  // begins with the name.
  template <class Body>
  void run(const std::string& caseName, Body&& body) {
    enterCase(caseName);
    try {
      body();
    } catch (CheckFailed& failed) {
      failed.what = failed.what.empty() ? caseName : caseName + ": " + failed.what;
      throw;
    }
    enterCase({});
  }
  void onCase(std::function<void(const std::string&)> listener) { caseListener_ = std::move(listener); }

  // A figure printed with the result.
  void note(std::string text) { notes_.push_back(std::move(text)); }
  // What the check could not establish: the result is a warning, not a pass.
  void warn(std::string text) {
    warned_ = true;
    notes_.push_back(std::move(text));
  }
  const std::vector<std::string>& notes() const { return notes_; }
  bool warned() const { return warned_; }

 private:
  void enterCase(const std::string& caseName) {
    if (caseListener_) caseListener_(caseName);
  }

  std::string modulePath_;
  CheckOptions options_;
  std::unique_ptr<LoadedModule> module_;
  std::optional<FilterApi> filter_;
  std::vector<std::string> notes_;
  bool warned_ = false;
  std::function<void(const std::string&)> caseListener_;
};

// Values as a finding shows them: quoted, every byte visible, a text longer
// than kLongestQuoted bytes cut there and its length said.
inline constexpr size_t kLongestQuoted = 200;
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
