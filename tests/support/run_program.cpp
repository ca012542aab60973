// The test programs' runner: posix_spawn with file actions for the directory and the standard
// streams, captures in files of a private directory (no pipe to drain, so no deadlock whatever
// the program writes), and the exit status or signal from waitpid.
#include "support/run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "support/golden.h"

namespace testsupport {
namespace {

std::string_view NameOf(std::string_view assignment) {
  return assignment.substr(0, assignment.find('='));
}

bool Listed(std::string_view name, const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    if (NameOf(n) == name) return true;
  }
  return false;
}

// The inherited environment without the names unset or assigned, then the assignments; of two
// assignments to one name the later wins.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& unset,
                                          const std::vector<std::string>& assignments) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view name = NameOf(*entry);
    if (!Listed(name, unset) && !Listed(name, assignments)) environment.emplace_back(*entry);
  }
  for (auto at = assignments.begin(); at != assignments.end(); ++at) {
    const std::vector<std::string> later(at + 1, assignments.end());
    if (!Listed(NameOf(*at), later)) environment.push_back(*at);
  }
  return environment;
}

std::vector<char*> PointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts argv with the file actions; returns the child's id, or -1 after failing the test.
pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> environment,
            const ProgramOptions& options, const std::string& outputPath,
            const std::string& errorPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The directory first, so that a relative input is found from there, as after "cd DIR &&".
  if (!options.directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());
  }
  posix_spawn_file_actions_addopen(&actions, 0, options.input.c_str(), O_RDONLY, 0);
  const int created = O_WRONLY | O_CREAT | O_EXCL;
  posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), created, 0600);
  if (options.errorIntoOutput) {
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), created, 0600);
  }
  std::vector<char*> args = PointersTo(argv);
  std::vector<char*> env = PointersTo(environment);
  pid_t child = -1;
  const int failed = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    ADD_FAILURE() << "cannot start " << argv[0] << ": " << std::strerror(failed);
    return -1;
  }
  return child;
}

}  // namespace

ProgramRun RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options) {
  ProgramRun run;
  if (argv.empty()) {
    ADD_FAILURE() << "RunProgram: no program given";
    return run;
  }
  // The captures and the key script live in a directory of the run's own.
  const std::string own = UniqueDirectory(TemporaryBase(), "corvil-run");
  if (own.empty()) return run;
  const std::string outputPath = own + "/output";
  const std::string errorPath = own + "/error";
  const std::string screenPath = own + "/screen";
  std::vector<std::string> unset = options.unset;
  std::vector<std::string> assignments;
  if (options.keys) {
    WriteHostFile(own + "/keys", *options.keys);
    unset.emplace_back("CORVIL_KEYS");
    assignments = {"CORVIL_KEYFILE=" + own + "/keys", "CORVIL_SCREEN=" + screenPath};
  }
  assignments.insert(assignments.end(), options.environment.begin(), options.environment.end());
  const pid_t child =
      Spawn(argv, ChildEnvironment(unset, assignments), options, outputPath, errorPath);
  if (child > 0) {
    int raw = 0;
    pid_t waited = -1;
    do {
      waited = waitpid(child, &raw, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != child) {
      ADD_FAILURE() << "lost " << argv[0] << ": " << std::strerror(errno);
    } else if (WIFEXITED(raw)) {
      run.status = WEXITSTATUS(raw);
    } else if (WIFSIGNALED(raw)) {
      run.signal = WTERMSIG(raw);
    }
    run.output = ReadHostFile(outputPath);
    run.error = ReadHostFile(errorPath);
    run.screen = ReadHostFile(screenPath);
    run.dumps = SplitDumps(run.screen);
  }
  std::error_code ec;
  std::filesystem::remove_all(own, ec);
  return run;
}

std::string BuiltProgram(std::string_view name) {
  const char* dir = std::getenv("CORVIL_BINARY_DIR");
  return std::string(dir != nullptr && *dir != '\0' ? dir : CORVIL_BINARY_DIR) + "/" +
         std::string(name);
}

std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += (text.empty() ? "" : " ") + argument;
  return text;
}

std::vector<std::string> SplitDumps(std::string_view screen) {
  std::vector<std::string> dumps;
  std::size_t start = 0;
  for (std::size_t end; (end = screen.find("==\n", start)) != std::string_view::npos;
       start = end + 3) {
    dumps.emplace_back(screen.substr(start, end + 3 - start));
  }
  return dumps;
}

}  // namespace testsupport
