// stripehost check run as a user runs it: against modules broken on purpose,
// each reported on the check that names its fault, and against our module,
// which passes every check.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// exitCode stays -1 when the command could not be started or did not exit normally, a value no
// test here expects. lines holds just the result lines, while output keeps the whole text for
// searches and failure messages.
struct CheckRun {
  int exitCode = -1;
  std::string output;
  std::map<std::string, std::string> lines;  // check name -> its whole line
};

// Standard error is dropped unless asked for, then it joins the output.
// runner comes before stripehost on the command line (a tool it runs under).
CheckRun stripehost(const std::string& arguments, bool withErrors = false, const std::string& runner = "") {
  CheckRun run;
  // popen hands this to a shell, so arguments may carry a pipe into another program. The
  // redirection at the end then belongs to the last program of the pipe, runner applies to
  // stripehost alone, and the exit code is that of the last program.
  const std::string command =
      runner + std::string(STRIPEHOST_PATH) + " " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null");
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  // The output is read to its end before this waits for the command, so a long report cannot block
  // on a full pipe. WEXITSTATUS has a meaning only after a normal exit, hence the test before it.
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  size_t start = 0;
  while (start < run.output.size()) {
    size_t end = run.output.find('\n', start);
    // A last line without a newline still counts: it ends where the output does, and start then
    // moves past the end and stops the loop.
    if (end == std::string::npos) end = run.output.size();
    const std::string line = run.output.substr(start, end - start);
    // "<status, padded to 9> <name>[: detail]"
    const bool isResult = line.rfind("passed ", 0) == 0 || line.rfind("warning ", 0) == 0 ||
                          line.rfind("failed ", 0) == 0 || line.rfind("crashed ", 0) == 0 ||
                          line.rfind("timed out ", 0) == 0 || line.rfind("skipped ", 0) == 0;
    // The status column and the blank after it take 10 characters, so a name can only begin at
    // index 10. "timed out " fills them exactly, while "failed" is followed by four blanks.
    if (isResult && line.size() > 10) {
      const std::string rest = line.substr(10);
      // A line without a detail has no colon. find then returns npos and substr takes the rest of
      // the line, which is the bare name.
      run.lines[rest.substr(0, rest.find(':'))] = line;
    }
    start = end + 1;
  }
  return run;
}

std::string broken(const char* name) { return std::string(BROKEN_MODULES_DIR) + "/" + name + ".p"; }

// One row of the table below. status must begin the reported line, and detail may stand anywhere
// in it, so a row can leave out the parts that vary from run to run.
struct BrokenCase {
  const char* module;
  const char* only;  // the checks to run
  const char* check;  // the one that must report the fault
  const char* status;
  const char* detail;  // a piece of its line
  int timeout = 2;     // seconds per check (the speed check has six times that)
};

class BrokenModule : public testing::TestWithParam<BrokenCase> {};

// Exit code 1 stands for a module with findings. The status and the detail are compared as well,
// so a module that fails for some other reason does not satisfy its row.
TEST_P(BrokenModule, IsReportedOnTheCheckThatNamesItsFault) {
  const BrokenCase& c = GetParam();
  const CheckRun run =
      stripehost("check " + broken(c.module) + " --timeout " + std::to_string(c.timeout) + " --only " + c.only);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  // Stops the test here if the check reported nothing, because at() below would throw for a
  // missing name.
  ASSERT_EQ(run.lines.count(c.check), 1u) << run.output;
  const std::string& line = run.lines.at(c.check);
  // rfind with position 0 can match only at the start, which makes it a prefix test.
  EXPECT_EQ(line.rfind(c.status, 0), 0u) << line;
  EXPECT_NE(line.find(c.detail), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Check, BrokenModule,
    testing::Values(
        BrokenCase{"wrong_sync_word", "record-fixed-words", "record-fixed-words", "failed ",
                   "sync word (offset 0): expected 0x04121994, came 0x04121995"},
        BrokenCase{"second_export", "file-exports-one-symbol", "file-exports-one-symbol", "failed ",
                   "came {\"_mod_descrip\", \"stripewash_version\"}"},
        BrokenCase{"swapped_load_save", "answers-saved-texts", "answers-saved-texts", "failed ",
                   "the record saved for a fresh instance: expected \"4 3 1 0.75 0\" then 52 zero bytes"},
        BrokenCase{"reads_past_last_row", "frames-settings-corners", "frames-settings-corners", "failed ",
                   "fetchLine asked for row 1 of a frame of 1 rows"},
        BrokenCase{"hangs_on_thin_band", "frames-unusable-settings", "frames-unusable-settings", "timed out",
                   "no result within 2 s: the module does not return (during a 5x1 frame with \"4 3 0 0.75 0\")"},
        BrokenCase{"crashes_on_destroy_null", "instance-destroy-null", "instance-destroy-null", "crashed ",
                   "signal 11 (SIGSEGV"},
        BrokenCase{"plain_arithmetic", "answers-ten-row-frames", "answers-ten-row-frames", "failed ",
                   "the frame 'above' (4 1 1 0.75 0): red of row 3: expected 115"},
        BrokenCase{"plain_arithmetic", "answers-saved-texts", "answers-saved-texts", "failed ",
                   "expected \"12 0 3 0.876543 1e-005\" then 42 zero bytes, came \"12 0 3 0.876543 1e-05\""},
        BrokenCase{"plain_arithmetic", "answers-loaded-texts", "answers-loaded-texts", "failed ",
                   "expected \"0 3 1 0.75 0\", came \"4 3 1 0.75 0\""},
        BrokenCase{"plain_arithmetic", "promises-unusable-settings", "promises-unusable-settings", "failed ",
                   "the frame 'below_blend_past_last_row' (4 2 3 0.75 0): red: expected {75, 82, 90, 129,"},
        BrokenCase{"plain_arithmetic", "promises-short-read", "promises-short-read", "failed ",
                   "delivers 0 bytes, saved: expected \"0 3 1 0.75 0\", came \"4 3 1 0.75 0\""},
        // The panel's conversions, pinned to their last bit by what a frame
        // shows afterwards or by the value shown.
        BrokenCase{"stored_darkness_divided", "answers-panel-stored", "answers-panel-stored", "failed ",
                   "'darkness30': the column {90, 90} filtered afterwards: expected {63, 90}, came {62, 90}"},
        BrokenCase{"shown_darkness_factored", "answers-panel-shown", "answers-panel-shown", "failed ",
                   "the panel for \"4 3 1 0.34 0\": Darkness of lines %:: expected 66, came 65.99999999999998"},
        BrokenCase{"stored_boost_divided", "answers-panel-stored", "answers-panel-stored", "failed ",
                   "'boost35': the column {180, 180} filtered afterwards: expected {182, 243}, came {182, 242}"},
        BrokenCase{"halves_by_shift", "answers-panel-stored", "answers-panel-stored", "failed ",
                   "'negative_step': the instance, saved: expected \"-3 3 -1 0.75 0\", came \"-3 3 -2 0.75 0\""},
        BrokenCase{"accepts_only_one", "panel-accept", "panel-accept", "failed ",
                   "a panel accepted, openPanel returning 2: the instance, saved: expected \"6 3 2 0.6 0\", came "
                   "\"4 3 1 0.75 0\""},
        BrokenCase{"ignores_lost_controls", "promises-panel-service-failures", "promises-panel-service-failures",
                   "failed ", "nextControl returning null at once: result: expected 2, came 0"},
        BrokenCase{"destroy_frees_nothing", "instance-destroy-frees", "instance-destroy-frees", "failed ",
                   "expected no more memory than before (at most 8 MB more), came "},
        BrokenCase{"slow_renderer", "speed-4k-frame", "speed-4k-frame", "failed ",
                   "the defaults over a 3840x2160 frame: expected a ratio of at most 4, came process", 10},
        BrokenCase{"prints_on_stdout", "promises-silent-standard-output", "promises-silent-standard-output",
                   "failed ", "standard output after process: expected nothing, came \"filtering a 9x13 frame\\x0a\""},
        BrokenCase{"sixteen_bit_rows", "promises-past-16-bits", "promises-past-16-bits", "failed ",
                   "a 1x70000 frame of 100s with \"4 0 1 0.75 0\": expected every row stored at least once, came 4464 "
                   "rows never stored, the first: row 65536"},
        BrokenCase{"crashes_on_wide_frames", "promises-past-16-bits", "promises-past-16-bits", "crashed ",
                   "signal 11 (SIGSEGV, Segmentation fault) (during a 70000x5 frame of 100s with \"4 0 1 0.75 0\")"},
        // A crash is blamed on the case that ran into it, in every check.
        BrokenCase{"crashes_in_the_panel", "panel-service-faults", "panel-service-faults", "crashed ",
                   "(SIGSEGV, Segmentation fault) (during a panel service with createPanel returning null)"},
        BrokenCase{"crashes_in_the_panel", "answers-panel-shown", "answers-panel-shown", "crashed ",
                   "(SIGSEGV, Segmentation fault) (during the panel for \"-7 9 123456 0 1\")"},
        // An empty slot of the filter table is named, in every check that
        // needs the table.
        BrokenCase{"leaves_save_empty", "text-one-read-one-write", "text-one-read-one-write", "failed ",
                   "activating the ImageFilterHandler server with version 2: expected all eight slots filled, came "
                   "an empty save slot"},
        BrokenCase{"leaves_save_empty", "activation-fills-eight-slots", "activation-fills-eight-slots", "failed ",
                   "slot 5 (save): expected an operation, came null"},
        // Bands that end at row 65,535 while every row is still written:
        // only the pixels show it.
        BrokenCase{"draws_no_bands_past_16_bits", "promises-past-16-bits", "promises-past-16-bits", "failed ",
                   "a 1x70000 frame of 100s with \"4 0 1 0.75 0\": red of column 0, row 65536: expected 75, came 100"},
        // What the module's own code writes into the result's channel is
        // never taken for the check's word, forged or careless.
        BrokenCase{"forges_the_verdict", "file-loads-now", "file-loads-now", "failed ",
                   "the check's result channel carried bytes that are not the check's: expected only the check's "
                   "own messages, sealed with a secret of this run, on the check's descriptor 3, came \"1:00:0:0:0:\""},
        BrokenCase{"logs_on_descriptor_3", "frames-sizes", "frames-sizes", "failed ",
                   "the check's result channel carried bytes that are not the check's during a 0x0 frame with the "
                   "default settings: expected only the check's own messages, sealed with a secret of this run, on the "
                   "check's descriptor 3, came \"filtering a 0x0 frame\\x0a\""},
        // A helper process the module starts is ended with the check and
        // named, whether it starts as the module loads or in create.
        BrokenCase{"forks_on_load", "file-loads-now", "file-loads-now", "failed ",
                   "the module started a process that outlived the check"},
        BrokenCase{"forks_in_create", "frames-sizes", "frames-sizes", "failed ",
                   "the module started a process that outlived the check"},
        BrokenCase{"takes_3gb_in_create", "frames-sizes", "frames-sizes", "failed ",
                   "the check's process went past the memory limit: expected at most 2048 MB, came ", 30}),
    [](const testing::TestParamInfo<BrokenCase>& test) {
      std::string name = std::string(test.param.module) + "_" + test.param.check;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

// stripehost info loads the module in a process of its own, as a check
// does: a module that crashes while it is read is named with what happened,
// and info ends with 1, not by the signal.
struct InfoCase {
  const char* module;
  const char* detail;  // what the message says after the module's path
};

class InfoOnAHostileModule : public testing::TestWithParam<InfoCase> {};

TEST_P(InfoOnAHostileModule, SaysWhatHappened) {
  const InfoCase& c = GetParam();
  const CheckRun run = stripehost("info --module " + broken(c.module), true);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  // After the lines gathered before it, if any.
  const std::string message = "stripehost info: " + broken(c.module) + ": " + c.detail + "\n";
  ASSERT_GE(run.output.size(), message.size()) << run.output;
  EXPECT_EQ(run.output.substr(run.output.size() - message.size()), message) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Info, InfoOnAHostileModule,
    testing::Values(
        InfoCase{"crashes_on_load", "the module killed the host with signal 11 (SIGSEGV, Segmentation fault) (during "
                                    "loading the module and activating its filter)"},
        InfoCase{"servers_without_end",
                 "the module killed the host with signal 11 (SIGSEGV, Segmentation fault) (during listing the servers)"},
        InfoCase{"servers_wild_pointer", "the module killed the host with signal 11 (SIGSEGV, Segmentation fault) "
                                         "(during loading the module and activating its filter)"},
        InfoCase{"forges_the_verdict",
                 "the check's result channel carried bytes that are not the check's during loading the module and "
                 "activating its filter: expected only the check's own messages, sealed with a secret of this run, on "
                 "the check's descriptor 3, came \"1:00:0:0:0:\" (hint: a module writes only to files it opened itself "
                 "or to standard error; whatever else is on the check's descriptor 3 is not taken as the check's "
                 "result)"}),
    [](const testing::TestParamInfo<InfoCase>& test) { return std::string(test.param.module); });

// As JSON, one object still: what was not gathered null, and what happened.
TEST(Info, AsJsonSaysWhatHappened) {
  const std::string module = broken("servers_without_end");
  const CheckRun run = stripehost("info --json --module " + module);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_EQ(run.output.rfind("{\"module\": \"" + module + "\"", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("\"record\": null"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"problem\": \"" + module +
                            ": the module killed the host with signal 11 (SIGSEGV, Segmentation fault) (during listing "
                            "the servers)\"}\n"),
            std::string::npos)
      << run.output;
}

// A module's text reaches the terminal cut short and with every control
// byte escaped, in check and in info.
TEST(Check, ModuleTextIsCutAndEscaped) {
  const std::string module = broken("describes_itself_at_length");
  const CheckRun check = stripehost("check " + module + " --only activation-flags-and-description");
  EXPECT_EQ(check.exitCode, 1) << check.output.substr(0, 2000);
  const CheckRun info = stripehost("info --module " + module);
  EXPECT_EQ(info.exitCode, 0) << info.output.substr(0, 2000);
  for (const CheckRun* run : {&check, &info}) {
    EXPECT_EQ(run->output.find('\x1b'), std::string::npos) << run->output.substr(0, 2000);
    EXPECT_LT(run->output.size(), 4000u) << run->output.substr(0, 2000);
    EXPECT_NE(run->output.find("\\x1b[2J\\x1b]0;\\x1b[2J"), std::string::npos) << run->output.substr(0, 2000);
    EXPECT_NE(run->output.find("\"... (1000000 bytes)"), std::string::npos) << run->output.substr(0, 2000);
  }
}

// A file cut short maps pages past its end: the loader dies reading them.
TEST(Info, SaysWhatHappenedToADamagedFile) {
  const std::string path = testing::TempDir() + "cut_short.p";
  std::FILE* from = std::fopen(OUR_MODULE_PATH, "rb");
  std::FILE* to = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(from != nullptr && to != nullptr);
  std::vector<char> bytes(6000);
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), from), bytes.size());
  std::fwrite(bytes.data(), 1, bytes.size(), to);
  std::fclose(from);
  std::fclose(to);
  const CheckRun run = stripehost("info --module " + path, true);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  // After what the loader said on standard error, if anything.
  const size_t message = run.output.rfind("stripehost info: " + path + ": ");
  ASSERT_NE(message, std::string::npos) << run.output;
  EXPECT_TRUE(message == 0 || run.output[message - 1] == '\n') << run.output;
  std::remove(path.c_str());
}

// A leak check that cannot measure the process's memory (under valgrind,
// whose own leak check covers the run) says so as a warning: the run still
// passes.
TEST(Check, ACheckThatCannotMeasureWarns) {
#ifdef STRIPEHOST_SANITIZED
  GTEST_SKIP() << "valgrind cannot run a sanitized stripehost; the plain build's suite runs this";
#endif
  // Only stripehost runs under valgrind, as the runner stands before the first program of the
  // pipe. The script prints the status, the first 12 characters of the first note, which is the
  // length of "not measured", and the number of warnings.
  const CheckRun run = stripehost("check " + std::string(OUR_MODULE_PATH) + " --only instance-destroy-frees --json "
                                  "--timeout 60 | python3 -c 'import json,sys; r=json.load(sys.stdin); "
                                  "c=r[\"checks\"][0]; print(c[\"status\"], c[\"notes\"][0][:12], r[\"summary\"][\"warnings\"])'",
                                  false, "valgrind --tool=none --trace-children=yes ");
  EXPECT_EQ(run.output, "warning not measured 1\n");
  // A second run without the pipe, because the exit code of the first is python3's. It shows that
  // a warning alone leaves stripehost's exit code at 0. The run is not const, since looking up a
  // line with [] may insert one: a missing check gives an empty line, which fails the comparison
  // instead of throwing.
  CheckRun text = stripehost("check " + std::string(OUR_MODULE_PATH) + " --only instance-destroy-frees --timeout 60",
                                   false, "valgrind --tool=none --trace-children=yes ");
  EXPECT_EQ(text.exitCode, 0) << text.output;
  EXPECT_EQ(text.lines["instance-destroy-frees"].rfind("warning   instance-destroy-frees: not measured", 0), 0u)
      << text.output;
}

// Each run pairs a check that brings the module down with instance-many, which the same module can
// pass. The second check must still get its own result.
TEST(Check, GoesOnAfterACrashAndAHang) {
  CheckRun crashed = stripehost("check " + broken("crashes_on_destroy_null") +
                                 " --only instance-destroy-null instance-many");
  EXPECT_EQ(crashed.lines["instance-many"].rfind("passed ", 0), 0u) << crashed.output;
  // The short timeout bounds the wait for the check that never returns. The names are joined by a
  // comma here and by a blank above, so both ways of writing the list are exercised.
  CheckRun hung = stripehost("check " + broken("hangs_on_thin_band") +
                              " --timeout 1 --only frames-unusable-settings,instance-many");
  EXPECT_EQ(hung.lines["instance-many"].rfind("passed ", 0), 0u) << hung.output;
}

// A helper the module starts ends with the check: nothing of the run is
// left running, and the report is there once the check's process ended.
TEST(Check, EndsEveryProcessTheModuleStarted) {
  for (const char* module : {"forks_on_load", "forks_in_create"}) {
    // A name of its own: other tests may check the same module meanwhile.
    const std::string name = std::string("ends_every_") + module + "_" + std::to_string(getpid());
    const std::string copy = testing::TempDir() + name + ".p";
    ASSERT_EQ(std::system(("cp " + broken(module) + " " + copy).c_str()), 0);
    const CheckRun run = stripehost("check " + copy + " --timeout 2 --only file-loads-now,frames-sizes");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // The bracket keeps pgrep from finding its own shell.
    const CheckRun left = stripehost("--version >/dev/null; pgrep -f 'run-one-check.*[/]" + name + "' || echo none", true);
    EXPECT_EQ(left.output, "none\n") << module;
    std::remove(copy.c_str());
  }
}

// The check's process group is not the validator's, so the terminal's
// signals do not reach it: when one ends the validator, the group under way
// ends first.
TEST(Check, AnInterruptedRunLeavesNothingRunning) {
  const std::string processes = "pgrep -f 'run-one-check.*[/]forks_and_hangs_on_load'";
  const std::string script = std::string(STRIPEHOST_PATH) + " check " + broken("forks_and_hangs_on_load") +
                             " --only file-loads-now --timeout 60 >/dev/null 2>&1 & run=$!; "
                             "until [ $(" + processes + " | wc -l) -ge 2 ]; do sleep 0.01; done; "
                             "kill -TERM $run; wait $run; echo ended $?; " + processes + " || echo none";
  FILE* pipe = popen(script.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  pclose(pipe);
  EXPECT_EQ(output, "ended 143\nnone\n");
}

// The limit is the run's: a larger one lets the same module pass.
TEST(Check, TheMemoryLimitIsAnOption) {
  const CheckRun run = stripehost("check " + broken("takes_3gb_in_create") +
                                  " --only frames-sizes --timeout 30 --memory-limit 8GB");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(stripehost("check --memory-limit 0").exitCode, 2);
}

// The wrong first word of the record matters to neither of the two checks asked for, and the exit
// code reflects only the checks that ran, so it is 0.
TEST(Check, FaultsOfOneModuleLeaveTheOtherChecksPassing) {
  const CheckRun run = stripehost("check " + broken("wrong_sync_word") + " --only file-loads-now file-exports-one-symbol");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// Only the known answers tell a module of the right shape but its own
// arithmetic from a right one.
TEST(Check, AModuleOfTheRightShapePassesAllButTheAnswers) {
  // The list mixes groups, such as frames, with the single check text-round-trip. The known
  // answers are left out on purpose: this module fails them, as its rows in the table above show.
  const CheckRun run = stripehost("check " + broken("plain_arithmetic") +
                                  " --timeout 5 --only file servers activation frames text-round-trip");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// No --only here, so the whole set runs with its default limits. A warning is accepted beside a
// pass, because a check that cannot measure on this machine reports one.
TEST(Check, OurModulePassesEveryCheck) {
  const CheckRun run = stripehost(std::string("check ") + OUR_MODULE_PATH);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const auto& [name, line] : run.lines)
    EXPECT_TRUE(line.rfind("passed ", 0) == 0 || line.rfind("warning ", 0) == 0) << line;
  // The leading blank matters: without it, "10 failed" would match as well.
  EXPECT_NE(run.output.find(" 0 failed, 0 crashed, 0 timed out"), std::string::npos) << run.output;
}

// The script prints name, status and signal of each check, then the number of crashes. get gives
// None for a check without a signal, and 11 is SIGSEGV. file-loads-now comes first although it was
// asked for second, so the report does not follow the order of the request.
TEST(Check, JsonCarriesTheSameResults) {
  const CheckRun run = stripehost("check " + broken("crashes_on_destroy_null") +
                             " --json --only instance-destroy-null,file-loads-now | python3 -c "
                             "'import json,sys; r=json.load(sys.stdin); "
                             "print(*[c[\"name\"]+\":\"+c[\"status\"]+\":\"+str(c.get(\"signal\")) for c in r[\"checks\"]], "
                             "r[\"summary\"][\"crashed\"])'");
  EXPECT_EQ(run.output, "file-loads-now:passed:None instance-destroy-null:crashed:11 1\n");
}

// A file that begins as a Windows image does is read as one: its faults
// are named before any checker or wine is looked for, in the report a
// damaged ELF file gets, as text and as JSON, and in info's words.
TEST(Check, NamesTheFaultOfABrokenWindowsImage) {
  const std::string path = testing::TempDir() + "broken_image.p";
  for (const std::string& bytes : {std::string("MZ"), std::string("MZ") + std::string(200, '\0')}) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    CheckRun run = stripehost("check " + path, true);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(run.lines["file-machine"], "failed    file-machine: reading the file's headers: expected a shared object "
                                         "or a Windows DLL, came no PE header (hint: build the module as a shared "
                                         "library (a DLL on Windows))") << run.output;
    EXPECT_EQ(run.lines["file-loads-now"].rfind("skipped ", 0), 0u) << run.output;
    const CheckRun json = stripehost("check " + path + " --json | python3 -c 'import json,sys; r=json.load(sys.stdin); "
                                     "print(r[\"checks\"][0][\"came\"], r[\"summary\"][\"failed\"])'");
    EXPECT_EQ(json.output, "no PE header 1\n");
    const CheckRun info = stripehost("info --module " + path, true);
    EXPECT_EQ(info.exitCode, 1) << info.output;
    EXPECT_EQ(info.output, "stripehost info: " + path + ": no PE header\n");
  }
  std::remove(path.c_str());
}

// Lines of a run by status: "failed", "skipped", ...
std::map<std::string, int> statusCounts(const CheckRun& run) {
  // The key is the line's first word, so a check that timed out is counted under "timed".
  std::map<std::string, int> counts;
  for (const auto& [name, line] : run.lines) ++counts[line.substr(0, line.find(' '))];
  return counts;
}

// The text file must give exactly two kinds of status, one failure and the rest skipped. No check
// may pass or crash on something that was never loaded.
TEST(Check, AFileThatIsNotAModuleFailsOnceAndSkipsTheRest) {
  const std::string path = testing::TempDir() + "not_a_module.p";
  FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("a text file, not a library\n", file);
  std::fclose(file);
  CheckRun run = stripehost("check " + path);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  const std::map<std::string, int> counts = statusCounts(run);
  EXPECT_EQ(counts.size(), 2u) << run.output;
  // The map is const, so [] is not available and at() would throw for a missing status. Counting
  // first turns a missing one into 0, which fails the comparison with the output shown.
  EXPECT_EQ(counts.count("failed") ? counts.at("failed") : 0, 1) << run.output;
  EXPECT_EQ(run.lines["file-machine"].rfind("failed ", 0), 0u) << run.output;
  // A lower bound and not an exact number, so adding a check does not break this test.
  EXPECT_GT(counts.count("skipped") ? counts.at("skipped") : 0, 30) << run.output;
  EXPECT_NE(run.lines["answers-ten-row-frames"].find(
                "skipped   answers-ten-row-frames: the file is not a library for this machine"),
            std::string::npos) << run.output;
  // Also when the file checks are not asked for.
  CheckRun frames = stripehost("check " + path + " --only frames-sizes");
  EXPECT_EQ(frames.exitCode, 1) << frames.output;
  EXPECT_EQ(frames.lines["file-machine"].rfind("failed ", 0), 0u) << frames.output;
  EXPECT_EQ(frames.lines["frames-sizes"].rfind("skipped ", 0), 0u) << frames.output;
}

// The wrong first word must show up in exactly two checks. The other file checks and the startup
// call do not depend on it and pass, and everything that needs an accepted module is skipped.
TEST(Check, AModuleTheHostRefusesKeepsOnlyTheFileChecks) {
  const CheckRun run = stripehost("check " + broken("wrong_sync_word"));
  EXPECT_EQ(run.exitCode, 1) << run.output;
  for (const auto& [name, line] : run.lines) {
    // Tested before the "file-" prefix below, because file-is-a-module has that prefix too and
    // would otherwise be expected to pass.
    if (name == "file-is-a-module" || name == "record-fixed-words")
      EXPECT_EQ(line.rfind("failed ", 0), 0u) << line;
    else if (name.rfind("file-", 0) == 0 || name == "startup-returns-four")
      EXPECT_EQ(line.rfind("passed ", 0), 0u) << line;
    else
      EXPECT_EQ(line.rfind("skipped ", 0), 0u) << line;
  }
}

// What the host itself cannot go on with is said in plain words, never in
// the C++ runtime's.
TEST(Check, NoFindingShowsTheRuntimesWords) {
  // Four modules that fail in different ways, run over the groups that produce findings. The whole
  // output is searched for pieces of C++ library names, so a raw exception text or type name in
  // any detail is caught.
  for (const char* module : {"plain_arithmetic", "swapped_load_save", "reads_past_last_row", "ignores_lost_controls"}) {
    const CheckRun run = stripehost("check " + broken(module) + " --timeout 5 --only instances settings-text frames "
                                    "panel known-answers promises");
    for (const char* word : {"std::", "basic_string", "what()", "vector::", "_M_"})
      EXPECT_EQ(run.output.find(word), std::string::npos) << module << ": " << run.output;
  }
}

TEST(Check, TheSpeedLimitIsAnOption) {
  // The same check is moved both ways. The table above shows this module failing at the default
  // ratio of 4, and a limit of 1000 lets it pass. A limit of 0.01 of the pass-through's time is
  // out of reach even for our module.
  EXPECT_EQ(stripehost("check " + broken("slow_renderer") + " --only speed-4k-frame --speed-limit 1000").exitCode, 0);
  const CheckRun strict = stripehost(std::string("check ") + OUR_MODULE_PATH + " --only speed-4k-frame --speed-limit 0.01");
  EXPECT_EQ(strict.exitCode, 1) << strict.output;
  EXPECT_EQ(stripehost("check --speed-limit 0").exitCode, 2);
}

TEST(Check, ListAsJsonIsJson) {
  const CheckRun list = stripehost("check --list");
  // Prints the number of checks and whether each has exactly these three keys, so an added or
  // missing key turns True into False.
  const CheckRun json = stripehost("check --list --json | python3 -c 'import json,sys; c=json.load(sys.stdin)[\"checks\"]; "
                                   "print(len(c), all(set(x) == {\"name\", \"group\", \"description\"} for x in c))'");
  size_t listed = 0;
  // Counts the lines indented by two blanks, which are the checks of the plain list. Headings
  // start at the margin and are not counted. ++at moves past the newline just found, so that the
  // same line is not found again.
  for (size_t at = 0; (at = list.output.find("\n  ", at)) != std::string::npos; ++at) ++listed;
  EXPECT_EQ(json.output, std::to_string(listed) + " True\n") << json.output;
}

// The names are searched with two blanks before and one after, so a longer name that merely
// contains one of them does not count. An unknown name after --only is refused with 2, the code
// also used for a file that cannot be checked.
TEST(Check, ListsNamesAndRefusesUnknownOnes) {
  const CheckRun list = stripehost("check --list");
  EXPECT_EQ(list.exitCode, 0);
  for (const char* name : {"file-exports-one-symbol", "activation-refuses-other-versions", "text-round-trip",
                           "frames-no-leak", "panel-cancel", "answers-ten-row-frames", "speed-4k-frame"})
    EXPECT_NE(list.output.find(std::string("  ") + name + " "), std::string::npos) << name;
  EXPECT_EQ(stripehost("check --only no-such-check").exitCode, 2);
  EXPECT_EQ(stripehost("check --help").exitCode, 0);
}

}  // namespace
