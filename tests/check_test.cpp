// stripehost check run as a user runs it: against modules broken on purpose,
// each reported on the check that names its fault, and against our module,
// which passes every check.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct CheckRun {
  int exitCode = -1;
  std::string output;
  std::map<std::string, std::string> lines;  // check name -> its whole line
};

// Standard error is dropped unless asked for, then it joins the output.
CheckRun stripehost(const std::string& arguments, bool withErrors = false) {
  CheckRun run;
  const std::string command = std::string(STRIPEHOST_PATH) + " " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null");
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  size_t start = 0;
  while (start < run.output.size()) {
    size_t end = run.output.find('\n', start);
    if (end == std::string::npos) end = run.output.size();
    const std::string line = run.output.substr(start, end - start);
    // "<status, padded to 9> <name>[: detail]"
    const bool isResult = line.rfind("passed ", 0) == 0 || line.rfind("warning ", 0) == 0 ||
                          line.rfind("failed ", 0) == 0 || line.rfind("crashed ", 0) == 0 ||
                          line.rfind("timed out ", 0) == 0;
    if (isResult && line.size() > 10) {
      const std::string rest = line.substr(10);
      run.lines[rest.substr(0, rest.find(':'))] = line;
    }
    start = end + 1;
  }
  return run;
}

std::string broken(const char* name) { return std::string(BROKEN_MODULES_DIR) + "/" + name + ".p"; }

struct BrokenCase {
  const char* module;
  const char* only;  // the checks to run
  const char* check;  // the one that must report the fault
  const char* status;
  const char* detail;  // a piece of its line
};

class BrokenModule : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenModule, IsReportedOnTheCheckThatNamesItsFault) {
  const BrokenCase& c = GetParam();
  const CheckRun run = stripehost("check " + broken(c.module) + " --timeout 2 --only " + c.only);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  ASSERT_EQ(run.lines.count(c.check), 1u) << run.output;
  const std::string& line = run.lines.at(c.check);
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
                   "no result within 2 s"},
        BrokenCase{"crashes_on_destroy_null", "instance-destroy-null", "instance-destroy-null", "crashed ",
                   "signal 11 (SIGSEGV"},
        BrokenCase{"plain_arithmetic", "answers-ten-row-frames", "answers-ten-row-frames", "failed ",
                   "the frame 'above' (4 1 1 0.75 0), red of row 3: expected 115"},
        BrokenCase{"plain_arithmetic", "answers-saved-texts", "answers-saved-texts", "failed ",
                   "expected \"12 0 3 0.876543 1e-005\" then 42 zero bytes, came \"12 0 3 0.876543 1e-05\""},
        BrokenCase{"plain_arithmetic", "answers-loaded-texts", "answers-loaded-texts", "failed ",
                   "expected \"0 3 1 0.75 0\", came \"4 3 1 0.75 0\""}),
    [](const testing::TestParamInfo<BrokenCase>& test) {
      std::string name = std::string(test.param.module) + "_" + test.param.check;
      for (char& c : name)
        if (c == '-') c = '_';
      return name;
    });

TEST(Check, GoesOnAfterACrashAndAHang) {
  CheckRun crashed = stripehost("check " + broken("crashes_on_destroy_null") +
                                 " --only instance-destroy-null instance-many");
  EXPECT_EQ(crashed.lines["instance-many"].rfind("passed ", 0), 0u) << crashed.output;
  CheckRun hung = stripehost("check " + broken("hangs_on_thin_band") +
                              " --timeout 1 --only frames-unusable-settings,instance-many");
  EXPECT_EQ(hung.lines["instance-many"].rfind("passed ", 0), 0u) << hung.output;
}

TEST(Check, FaultsOfOneModuleLeaveTheOtherChecksPassing) {
  const CheckRun run = stripehost("check " + broken("wrong_sync_word") + " --only file-loads-now file-exports-one-symbol");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

// Only the known answers tell a module of the right shape but its own
// arithmetic from a right one.
TEST(Check, AModuleOfTheRightShapePassesAllButTheAnswers) {
  const CheckRun run = stripehost("check " + broken("plain_arithmetic") +
                                  " --timeout 5 --only file servers activation frames text-round-trip");
  EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(Check, OurModulePassesEveryCheck) {
  const CheckRun run = stripehost(std::string("check ") + OUR_MODULE_PATH);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  for (const auto& [name, line] : run.lines)
    EXPECT_TRUE(line.rfind("passed ", 0) == 0 || line.rfind("warning ", 0) == 0) << line;
  EXPECT_NE(run.output.find(" 0 failed, 0 crashed, 0 timed out"), std::string::npos) << run.output;
}

TEST(Check, JsonCarriesTheSameResults) {
  const CheckRun run = stripehost("check " + broken("crashes_on_destroy_null") +
                             " --json --only instance-destroy-null,file-loads-now | python3 -c "
                             "'import json,sys; r=json.load(sys.stdin); "
                             "print(*[c[\"name\"]+\":\"+c[\"status\"]+\":\"+str(c.get(\"signal\")) for c in r[\"checks\"]], "
                             "r[\"summary\"][\"crashed\"])'");
  EXPECT_EQ(run.output, "file-loads-now:passed:None instance-destroy-null:crashed:11 1\n");
}

// A file that begins as a Windows image does is read as one: its faults
// are named before any checker or wine is looked for.
TEST(Check, NamesTheFaultOfABrokenWindowsImage) {
  const std::string path = testing::TempDir() + "broken_image.p";
  for (const std::string& bytes : {std::string("MZ"), std::string("MZ") + std::string(200, '\0')}) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    const CheckRun run = stripehost("check " + path, true);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("stripehost check: " + path + ": no PE header"), std::string::npos) << run.output;
  }
  std::remove(path.c_str());
}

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
