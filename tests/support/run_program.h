// Runs a program for a test as a child process: an argument vector (no shell, no quoting), its
// environment, directory and standard input chosen, its output and error captured apart.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

struct ProgramOptions {
  std::string directory;                 // where the program runs; empty: the current directory
  std::vector<std::string> environment;  // NAME=VALUE assignments over the inherited environment
  std::vector<std::string> unset;        // names taken out of the inherited environment
  std::string input = "/dev/null";       // what standard input reads (relative to directory)
  bool errorIntoOutput = false;          // standard error into output, in order, as with 2>&1
  // A key script: the run is headless (CORVIL_KEYFILE, CORVIL_KEYS taken out) and the dumps it
  // writes (CORVIL_SCREEN) come back. Assignments in environment still win.
  std::optional<std::string> keys;
};

struct ProgramRun {
  int status = -1;                 // exit status; -1 when a signal ended it or it did not start
  int signal = 0;                  // the signal that ended it; 0 when it exited
  std::string output;              // standard output
  std::string error;               // standard error (empty with errorIntoOutput)
  std::string screen;              // a headless run's dumps as written, one after the other
  std::vector<std::string> dumps;  // the same, one screen each, each ending in "==\n"
};

// Runs argv to its end: argv[0] is a path, or a name looked up on PATH. A program that cannot be
// started fails the test and comes back with status -1.
ProgramRun RunProgram(const std::vector<std::string>& argv, const ProgramOptions& options = {});

// The path of the program name of this build: in CORVIL_BINARY_DIR from the environment when
// set, else in the build directory the tests were configured with.
std::string BuiltProgram(std::string_view name);

// The arguments joined by blanks, to name a run in a test's trace.
std::string Joined(const std::vector<std::string>& arguments);

// Cuts concatenated dumps into single screens, each ending in "==\n"; an unfinished tail is left
// out.
std::vector<std::string> SplitDumps(std::string_view screen);

}  // namespace testsupport
