// Runs the built corvil program headless in a directory, with a key script, and collects its
// exit status and screen dumps.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/round_trip.h"
#include "support/run_program.h"

namespace authortest {

using testsupport::ProgramRun;

// CorvilPath: the corvil program of this build. RunCorvil: runs corvil with arguments in
// directory with the key script, CORVIL_TIME 09:41:30 and extra environment assignments
// (NAME=VALUE); output holds standard output and error. DumpText: the 25 text rows of a dump.

inline std::string CorvilPath() {
  return testsupport::BuiltProgram("corvil");
}

// The on-line help beside the program, which the build's examples target compiles; tests that
// open it say so plainly when it is missing instead of failing on a screen.
inline bool HelpFileBuilt() {
  return std::filesystem::exists(std::filesystem::path(CorvilPath()).parent_path() / "corvil.hlp");
}
constexpr const char* helpFileMissing = "corvil.hlp is missing: build the examples target";

inline ProgramRun RunCorvil(const std::string& directory, const std::vector<std::string>& arguments,
                            const std::string& keys,
                            const std::vector<std::string>& environment = {}) {
  std::vector<std::string> argv = {CorvilPath()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  testsupport::ProgramOptions options;
  options.directory = directory;
  options.environment = {"CORVIL_TIME=09:41:30"};
  options.environment.insert(options.environment.end(), environment.begin(), environment.end());
  options.errorIntoOutput = true;
  options.keys = keys;
  ProgramRun run = testsupport::RunProgram(argv, options);
  // Every help file the run compiled comes back from the decompiler.
  testsupport::ExpectHelpFilesCompileBack(directory);
  return run;
}

inline std::string DumpText(const std::string& dump) {
  std::string text;
  std::size_t start = 0;
  for (int row = 0; row < 25 && start < dump.size(); ++row) {
    const std::size_t end = dump.find('\n', start);
    text += dump.substr(start, end - start + 1);
    start = end + 1;
  }
  return text;
}

}  // namespace authortest
