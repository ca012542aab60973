// The command line of every program of the kit, read one way: GNU-style options by getopt_long
// (grouped short options, --name=VALUE or --name VALUE, long options abbreviated to any start
// that names one option, "--" ending the options), operands in order, usage problems reported
// alike, and one exit status for a platform that could not start.
#pragma once

#include <getopt.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/host_names.h"
#include "platform/platform.h"

namespace tools {

inline constexpr int exitUsage = 2;
inline constexpr int goOn = -1;  // a handler's or a reader's "carry on"

// What ReadCommandLine hands over besides the options' own codes: an operand before "--"
// (which a program with DOS-style options may still read as one, "/x"), and one after it (a
// name, whatever it looks like).
inline constexpr int operandWord = 1;
inline constexpr int nameWord = 2;

// The exit status of a program whose platform did not start: 2 for a key script that cannot be
// read (bad usage, as for a bad option), 1 when there is no terminal to run on. The platform
// has written the reason to standard error.
inline int StartFailureStatus(platform::StartResult start) {
  return start == platform::StartResult::BadKeyScript ? exitUsage : 1;
}

inline void WriteError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// "PROGRAM: problem" and the hint to --help on standard error; returns the usage exit status.
inline int UsageError(std::string_view program, std::string_view problem) {
  WriteError(std::string(program) + ": " + std::string(problem) + "\n");
  WriteError("Try '" + std::string(program) + " --help' for more information.\n");
  return exitUsage;
}

// The long option that word ("--name" or "--name=VALUE") names: the one of that name, or the
// only one whose name starts with it; null when none or several do (getopt_long's rule).
inline const option* FindLongOption(std::string_view word, const option* longOptions) {
  const std::string_view name = word.substr(2, word.find('=') - 2);
  const option* found = nullptr;
  int matches = 0;
  for (const option* o = longOptions; o->name != nullptr; ++o) {
    const std::string_view candidate = o->name;
    if (candidate == name) return o;
    if (candidate.starts_with(name)) {
      found = o;
      ++matches;
    }
  }
  return matches == 1 ? found : nullptr;
}

// The option of a word, for a message: "--name" of a long option in full (also when the word
// shortens it), "-c" of a short one.
inline std::string GivenOption(std::string_view word, int shortOption, const option* longOptions) {
  if (word.starts_with("--")) {
    const option* o = FindLongOption(word, longOptions);
    return o != nullptr ? "--" + std::string(o->name)
                        : platform::ShownName(word.substr(0, word.find('=')));
  }
  if (shortOption > 0 && shortOption < 0x80) return "-" + std::string(1, char(shortOption));
  return platform::ShownName(word);
}

// True when two or more long options start with the name given ("--ver" for --verbose and
// --version): getopt_long refuses such an abbreviation as it refuses an unknown name.
inline bool Ambiguous(std::string_view word, const option* longOptions) {
  const std::string_view name = word.substr(2, word.find('=') - 2);
  int matches = 0;
  for (const option* o = longOptions; o->name != nullptr; ++o) {
    const std::string_view candidate = o->name;
    if (candidate == name) return false;
    if (candidate.starts_with(name)) ++matches;
  }
  return matches > 1;
}

// Reads argv[1..]: for each option handle(code, value) with the code of its longOptions entry
// or its letter in shortOptions (value null when it takes none), for each operand
// handle(operandWord, word) and for each word after "--" handle(nameWord, word), in the order
// given. A handler may take a third parameter: the option as given, for a message ("--output"
// for --out=, "-o"). A handler returns goOn, or an exit status that ends the reading. An unknown
// option, an ambiguous abbreviation or a missing value is a usage error of program. Returns goOn
// when every word was taken, else the exit status.
template <typename Handler>
int ReadCommandLine(int argc, char** argv, std::string_view program, std::string_view shortOptions,
                    const option* longOptions, Handler&& handle) {
  // "-": operands come back in order as code 1; ":": a missing value is told apart.
  const std::string optionLetters = "-:" + std::string(shortOptions);
  auto call = [&handle](int code, const char* value, std::string_view given) {
    if constexpr (std::is_invocable_v<Handler&, int, const char*, std::string_view>) {
      return handle(code, value, given);
    } else {
      return handle(code, value);
    }
  };
  opterr = 0;  // the messages are our own
  optind = 0;  // a full start, also when a program reads its words again
  for (;;) {
    const int word = optind == 0 ? 1 : optind;
    const int code = getopt_long(argc, argv, optionLetters.c_str(), longOptions, nullptr);
    if (code == -1) break;
    const std::string_view given = word < argc ? argv[word] : "";
    int status = goOn;
    if (code == 1) {
      status = call(operandWord, optarg, optarg);
    } else if (code == ':') {
      status = UsageError(
          program, "option '" + GivenOption(given, optopt, longOptions) + "' needs an argument");
    } else if (code == '?') {
      const bool ambiguous =
          optopt == 0 && given.starts_with("--") && Ambiguous(given, longOptions);
      status = UsageError(
          program, ambiguous ? "option '" + platform::ShownName(given.substr(0, given.find('='))) +
                                   "' is ambiguous"
                             : "unknown option '" + GivenOption(given, optopt, longOptions) + "'");
    } else {
      status = call(code, optarg, GivenOption(given, code, longOptions));
    }
    if (status != goOn) return status;
  }
  for (int i = optind; i < argc; ++i) {
    const int status = call(nameWord, argv[i], argv[i]);
    if (status != goOn) return status;
  }
  return goOn;
}

}  // namespace tools
