/*
 * Gathers what can be learned from a module in a separate process and prints it as text or JSON.
 * printModuleInfo starts that process through runIsolated with the check from moduleInfoCheck;
 * there gatherModuleInfo leaves each fact as a note, a line of tab-separated fields. Back in the
 * first process, factsOf turns the notes into a ModuleFacts, which printText or printJson writes
 * out. The keys and field counts of the notes are the contract between the two sides: a fact added
 * or changed in gatherModuleInfo needs the same change in factsOf.
 */
#include "module_info.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include <facts/module_facts.h>
#include <hostkit/filter_module.h>
#include <hostkit/host_session.h>
#include <hostkit/scene_record.h>
#include <hostkit/scripted_panel.h>
#include <stripehost/module_file/module_file.h>
#include <stripehost/text/json_text.h>

#include "check_report.h"

namespace {

// A list longer than this has no end where it should.
constexpr int kMostServersShown = 100;

// The facts travel from the process that gathers them as notes, one a
// line: a key, a tab, and fields split by tabs. Module texts are sent as a
// report shows them, every byte visible, so none holds a tab or a newline.
constexpr char kField = '\t';

// fact("server", {"A", "B"}) gives "server", a tab, "A", a tab, "B". Fields are not escaped here,
// so a caller must pass text without tabs, or factsOf would count too many fields and drop the
// note.
std::string fact(const std::string& key, const std::vector<std::string>& fields) {
  std::string line = key;
  for (const std::string& field : fields) line += kField + field;
  return line;
}

// A module's text quoted, every byte visible, a long one cut.
std::string quotedOrNull(const char* text) { return text == nullptr ? "(null)" : quoted(text); }

// The quoted text without its quotes: "abc" is abc, "abc"... (9 bytes) is
// abc... (9 bytes).
std::string unquoted(const std::string& text) {
  // The last quote is the closing one, so quotes inside the text survive. For "abc"... (9 bytes)
  // close is 4: characters 1 to 3 are kept, then everything from 5 on.
  const size_t close = text.rfind('"');
  // Text that does not start with a quote comes back unchanged, which lets "(null)" through. The
  // size test comes first because front() needs a character, and a close of 0 would mean that the
  // opening quote is the only one.
  if (text.size() < 2 || text.front() != '"' || close == 0) return text;
  return text.substr(1, close - 1) + text.substr(close + 1);
}

// A failure of the module itself, said in the words the host found.
[[noreturn]] void cannotGoOn(const std::string& error) { throw CheckFailed{"", "", error, ""}; }

// The steps go from what needs least of the module to what needs most: headers, load, record,
// servers, filter calls, an instance. Each fact is noted as soon as it is known, so a failure at
// one step costs only the facts after it.
void gatherModuleInfo(CheckContext& context) {
  const std::string& path = context.modulePath();
  context.run("reading the file's headers", [&] {
    ModuleFile file;
    std::string error;
    // Headers that cannot be read end the run only for a Windows module. For any other file the
    // load below is still tried, and its error is the one reported.
    if (readModuleFile(path, file, error)) {
      context.note(fact("file", {file.description}));
      if (!file.buildId.empty()) context.note(fact("buildId", {file.buildId}));
      if (!file.fileVersion.empty()) context.note(fact("fileVersion", {file.fileVersion}));
    } else if (isWindowsModule(path)) {
      cannotGoOn(path + ": " + error);  // the loader's words would speak of ELF
    }
  });
  ScriptedPanel noPanel;
  // The session's lookup is handed to the module, so session is declared before it and, destroyed
  // in reverse order, outlives it. module is declared outside the lambda because the later steps
  // use it too.
  HostSession session(noPanel, kModuleName);
  std::unique_ptr<FilterModule> module;
  context.run("loading the module and activating its filter", [&] {
    std::string error;
    module = FilterModule::open(path, kServerName, session.lookup(), error);
    // Throwing here is what lets the code below use module without testing it again.
    if (!module) cannotGoOn(error);
  });
  const ModuleRecord& record = module->module().record();
  // The words are sent in decimal: printJson inserts them as they are, and printText parses them.
  // A sync word of 0x04121994 travels as 68295060.
  context.note(fact("record", {std::to_string(record.sync), std::to_string(record.version),
                               std::to_string(record.machine)}));
  context.note(fact("startup", {std::to_string(module->module().startupResult())}));
  context.run("listing the servers", [&] {
    int shown = 0;
    for (const ServerEntry* entry = record.servers; entry->className != nullptr; ++entry) {
      // The count goes up before the comparison, so 100 entries followed by the null className are
      // a complete list. A 101st entry is not sent: it leaves the serversUnended note and stops
      // the walk, which might otherwise run on through foreign memory.
      if (++shown > kMostServersShown) {
        context.note(fact("serversUnended", {std::to_string(kMostServersShown)}));
        break;
      }
      // Quoting makes odd bytes visible, so no tab can split a field; the quotes are then removed
      // for display. A null serverName arrives as "(null)".
      context.note(fact("server", {unquoted(quotedOrNull(entry->className)), unquoted(quotedOrNull(entry->serverName))}));
    }
  });
  const FilterApi& api = module->api();
  context.run("calling the filter's descriptionLine and flags", [&] {
    // The description keeps its quotes in the note. printText shows them, while printJson strips
    // them and adds its own.
    context.note(fact("filter", {quotedOrNull(api.descriptionLine()), std::to_string(api.flags())}));
  });
  context.run("making an instance and saving its settings", [&] {
    std::string error;
    const auto instance = module->makeInstance(error);
    if (!instance) cannotGoOn(error);
    context.note(fact("defaults", {quoted(SceneRecord(saveSettingsRecord(api, instance->get())).text())}));
  });
}

// Every value stays the text that its note carried. An empty string or an empty optional means
// that the note never came, for instance because the process ended first.
struct ModuleFacts {
  std::string file, buildId, fileVersion;  // empty when not known
  std::optional<std::vector<std::string>> record;  // sync, version, machine
  std::string startup;
  std::vector<std::pair<std::string, std::string>> servers;  // class, server
  std::string serversUnended;  // how many were shown when the list had no end
  std::optional<std::pair<std::string, std::string>> filter;  // quoted description, flags
  std::string defaults;  // quoted
};

// A note with an unknown key or another number of fields is passed over, so unrelated notes do no
// harm. If a key comes twice the later note wins, except for server, where each note adds an entry
// in the order sent.
ModuleFacts factsOf(const CheckResult& result) {
  ModuleFacts facts;
  for (const std::string& note : result.notes) {
    std::vector<std::string> fields;
    // Splits at each tab. Even an empty note yields one field, so fields[0] below always exists,
    // and a note that ends in a tab yields an empty last field.
    for (size_t start = 0;;) {
      const size_t end = note.find(kField, start);
      fields.push_back(note.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    const std::string& key = fields[0];
    if (key == "file" && fields.size() == 2) facts.file = fields[1];
    if (key == "buildId" && fields.size() == 2) facts.buildId = fields[1];
    if (key == "fileVersion" && fields.size() == 2) facts.fileVersion = fields[1];
    // Leaving out the key puts sync at index 0, version at 1 and machine at 2, the positions both
    // printers use.
    if (key == "record" && fields.size() == 4) facts.record = std::vector<std::string>(fields.begin() + 1, fields.end());
    if (key == "startup" && fields.size() == 2) facts.startup = fields[1];
    if (key == "server" && fields.size() == 3) facts.servers.emplace_back(fields[1], fields[2]);
    if (key == "serversUnended" && fields.size() == 2) facts.serversUnended = fields[1];
    if (key == "filter" && fields.size() == 3) facts.filter = std::pair{fields[1], fields[2]};
    if (key == "defaults" && fields.size() == 2) facts.defaults = fields[1];
  }
  return facts;
}

void printText(const std::string& shownPath, const ModuleFacts& facts) {
  std::printf("module    %s\n", shownPath.c_str());
  if (!facts.file.empty()) {
    std::string identity;
    if (!facts.buildId.empty()) identity = " (build id " + facts.buildId + ")";
    // This replaces the build id where both are known: the line shows one identity, and the
    // version wins.
    if (!facts.fileVersion.empty()) identity = " (version " + facts.fileVersion + ")";
    std::printf("file      %s%s\n", facts.file.c_str(), identity.c_str());
  }
  // The record is the first fact noted after a successful load, so without it there is nothing
  // further to show.
  if (!facts.record) return;
  const std::vector<std::string>& record = *facts.record;
  std::printf("record    %s: sync 0x%08lx, version %s, machine 0x%lx\n", MODULE_RECORD_SYMBOL,
              std::stoul(record[0]), record[1].c_str(), std::stoul(record[2]));
  std::printf("startup   returned %s\n", facts.startup.c_str());
  std::printf("servers\n");
  for (const auto& [className, serverName] : facts.servers)
    std::printf("  %-22s %s\n", className.c_str(), serverName.c_str());
  if (!facts.serversUnended.empty())
    std::printf("  (more than %s entries: the list has no end)\n", facts.serversUnended.c_str());
  if (facts.filter) std::printf("filter    %s, flags %s\n", facts.filter->first.c_str(), facts.filter->second.c_str());
  if (!facts.defaults.empty()) std::printf("defaults  %s\n", facts.defaults.c_str());
}

// The facts known, null for those not gathered.
void printJson(const std::string& shownPath, const ModuleFacts& facts, const std::string& problem) {
  // An empty string becomes a bare null, anything else a quoted and escaped JSON string.
  const auto text = [](const std::string& value) { return value.empty() ? std::string("null") : jsonString(value); };
  std::string servers;
  for (const auto& [className, serverName] : facts.servers)
    servers += std::string(servers.empty() ? "" : ", ") + "{\"class\": " + jsonString(className) +
               ", \"server\": " + jsonString(serverName) + "}";
  std::string record = "null";
  // The words go in without quotes: they are decimal digits, hence valid JSON numbers.
  if (facts.record)
    record = "{\"symbol\": " + jsonString(MODULE_RECORD_SYMBOL) + ", \"sync\": " + (*facts.record)[0] +
             ", \"version\": " + (*facts.record)[1] + ", \"machine\": " + (*facts.record)[2] + "}";
  const std::string filter = facts.filter ? "{\"description\": " + jsonString(unquoted(facts.filter->first)) +
                                                ", \"flags\": " + facts.filter->second + "}"
                                          : "null";
  std::printf("{\"module\": %s, \"file\": %s, \"buildId\": %s, \"fileVersion\": %s,\n", jsonString(shownPath).c_str(),
              text(facts.file).c_str(), text(facts.buildId).c_str(), text(facts.fileVersion).c_str());
  std::printf(" \"record\": %s, \"startup\": %s,\n", record.c_str(), facts.startup.empty() ? "null" : facts.startup.c_str());
  std::printf(" \"servers\": [%s], \"serverListEnded\": %s,\n", servers.c_str(),
              facts.serversUnended.empty() ? "true" : "false");
  std::printf(" \"filter\": %s, \"defaults\": %s, \"problem\": %s}\n", filter.c_str(),
              facts.defaults.empty() ? "null" : jsonString(unquoted(facts.defaults)).c_str(), text(problem).c_str());
}

}  // namespace

// The static is built at the first call and lives until the program ends, so the reference stays
// valid for whoever keeps it.
const Check& moduleInfoCheck() {
  static const Check check{"module-info", "info", "what stripehost info shows of the module", gatherModuleInfo};
  return check;
}

int printModuleInfo(const std::string& path, const std::string& shownPath, const char* programName, bool json,
                    const CheckProgram& program) {
  const CheckOptions options;
  const CheckResult result =
      runIsolated(moduleInfoCheck(), path, kInfoTimeLimitSeconds, options.memoryLimitBytes, program);
  const bool whole = result.status == CheckResult::Passed || result.status == CheckResult::Warning;
  // The host's own words when the module could not be used; else what
  // became of the process.
  std::string problem;
  // cannotGoOn leaves the expected text empty, and that marks the host's own words, which are
  // shown alone. Any other failure, such as a crash or a time limit, is worded by findingOf and
  // gets the path in front.
  if (!whole)
    problem = result.status == CheckResult::Failed && result.expected.empty() ? result.came
                                                                              : shownPath + ": " + findingOf(result);
  const ModuleFacts facts = factsOf(result);
  // JSON is printed in every case, so its reader always gets an object. Text is printed only if
  // the run was whole or got as far as the record; a module that did not load leaves just the
  // message on stderr.
  if (json) {
    printJson(shownPath, facts, problem);
  } else if (whole || facts.record) {
    printText(shownPath, facts);
  }
  // Flushed first so that the facts come before the message when stdout and stderr go to the same
  // place.
  std::fflush(stdout);
  if (whole) return 0;
  std::fprintf(stderr, "%s: %s\n", programName, problem.c_str());
  return 1;
}
