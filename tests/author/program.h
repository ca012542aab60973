// Runs the built corvil program headless in a directory, with a key script, and collects its
// exit status and screen dumps.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/golden.h"
#include "support/round_trip.h"

namespace authortest {

struct ProgramRun {
  int status = -1;
  std::vector<std::string> dumps;  // each a full dump ending in "==\n"
  std::string output;              // standard output and error
};

// CorvilPath: the corvil program of this build. RunCorvil: runs "corvil arguments" in
// directory with the key script (CORVIL_KEYFILE), CORVIL_TIME 09:41:30 and extra environment
// assignments. DumpText: the 25 text rows of a dump. FreshDirectory: an empty directory under
// /tmp with a fixed name, so that paths on screens stay the same.

inline std::string CorvilPath() {
  const char* dir = std::getenv("CORVIL_BINARY_DIR");
  return std::string(dir != nullptr && *dir != '\0' ? dir : CORVIL_BINARY_DIR) + "/corvil";
}

// The on-line help beside the program, which the build's examples target compiles; tests that
// open it say so plainly when it is missing instead of failing on a screen.
inline bool HelpFileBuilt() {
  return std::filesystem::exists(std::filesystem::path(CorvilPath()).parent_path() / "corvil.hlp");
}
constexpr const char* helpFileMissing = "corvil.hlp is missing: build the examples target";

inline ProgramRun RunCorvil(const std::string& directory, const std::string& arguments,
                            const std::string& keys, const std::string& environment = "") {
  ProgramRun run;
  testsupport::WriteHostFile(directory + "/.keys", keys);
  std::error_code ec;
  std::filesystem::remove(directory + "/.screen", ec);
  const std::string command = "cd '" + directory + "' && env -u CORVIL_KEYS CORVIL_KEYFILE=.keys " +
                              "CORVIL_SCREEN=.screen CORVIL_TIME=09:41:30 " + environment + " '" +
                              CorvilPath() + "' " + arguments + " >.output 2>&1";
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.output = testsupport::ReadHostFile(directory + "/.output");
  // Every help file the run compiled comes back from the decompiler.
  testsupport::ExpectHelpFilesCompileBack(directory);
  const std::string all = testsupport::ReadHostFile(directory + "/.screen");
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find("==\n", start);
    if (end == std::string::npos) break;
    run.dumps.push_back(all.substr(start, end + 3 - start));
    start = end + 3;
  }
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

inline std::string FreshDirectory(const std::string& name) {
  // One directory per test, so that tests run in parallel never share one.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string path = "/tmp/" + name;
  if (test != nullptr) {
    // A short, fixed mark of the test keeps the paths on the screens short and the same.
    uint32_t mark = 5381;
    for (const char* c = test->name(); *c != '\0'; ++c) mark = mark * 33 + static_cast<uint8_t>(*c);
    path += "-" + std::to_string(mark % 100000);
  }
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
  std::filesystem::create_directories(path, ec);
  return path;
}

}  // namespace authortest
