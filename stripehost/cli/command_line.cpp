/*
 * Finds the module file a command loads by default and turns a command's words into option values
 * or an exit code. A command binds its own options and one of the two module options to variables
 * first, then calls parseCommandLine, which writes into them; those variables must outlive the
 * parse.
 */
#include "command_line.h"

#include <cstdio>
#include <filesystem>

#include <facts/module_facts.h>
#include <stripehost/process/program_path.h>

#include "version.h"

// Beside the program in a build tree; in an installed tree the module lies
// under the prefix the program's folder belongs to.
std::string defaultModulePath() {
  // Opening for reading is the test, so an unreadable file is passed over like a missing one.
  const std::string beside = besideThisProgram(kModuleFileName);
  if (std::FILE* file = std::fopen(beside.c_str(), "rb"); file != nullptr) {
    std::fclose(file);
    return beside;
  }
  const std::string installed =
      std::filesystem::path(besideThisProgram(std::string(STRIPEHOST_INSTALLED_MODULES) + "/" + kModuleFileName))
          .lexically_normal()
          .string();
  if (std::FILE* file = std::fopen(installed.c_str(), "rb"); file != nullptr) {
    std::fclose(file);
    return installed;
  }
  // Neither opened: the path is returned all the same, so a result does not prove that the file
  // exists.
  return beside;
}

int parseCommandLine(CLI::App& app, const CommandArgs& args, int usageExit) {
  std::vector<const char*> argv;
  argv.reserve(args.size());
  for (const std::string& word : args) argv.push_back(word.c_str());
  app.set_version_flag("--version", versionLine(), "print stripehost's version, and the build of the module it loads by default, and exit");
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    // CLI11 derives its help and version signals from ParseError, so both must be caught before it
    // or they would end as usage errors.
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::fputs(versionReport().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& error) {
    std::fprintf(stderr, "%s: %s\nRun '%s --help' for the options.\n", app.get_name().c_str(), error.what(),
                 app.get_name().c_str());
    return usageExit;
  }
  return -1;
}

void addModuleArgument(CLI::App& app, std::string& modulePath, const std::string& wordHelp) {
  // The option must exist first, because get_option throws for a name it does not know.
  addModuleOption(app, modulePath);
  app.add_option("MODULE", modulePath, wordHelp)->excludes(app.get_option("--module"));
}

void addModuleOption(CLI::App& app, std::string& modulePath) {
  // Set before parsing, so the default stays when no path is given.
  modulePath = defaultModulePath();
  app.add_option("--module", modulePath,
                 std::string("module file to load (default: ") + kModuleFileName +
                     " beside stripehost, or installed in " + STRIPEHOST_INSTALLED_MODULES +
                     " from stripehost's folder)");
}
