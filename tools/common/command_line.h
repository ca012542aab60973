// Command-line words of the publishing tools in the GNU manner: options before "--", operands,
// --help and --version answered alike by every tool, usage problems reported alike.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_names.h"

namespace tools {

inline constexpr int exitUsage = 2;

struct ToolWords {
  std::vector<std::string> options;   // words that start with "-", before any "--"
  std::vector<std::string> operands;  // the other words, in order
};

inline void WriteError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// "TOOL: problem" and the hint to --help on standard error; returns the usage exit status.
inline int UsageError(std::string_view tool, std::string_view problem) {
  WriteError(std::string(tool) + ": " + std::string(problem) + "\n");
  WriteError("Try '" + std::string(tool) + " --help' for more information.\n");
  return exitUsage;
}

// Splits argv into options and operands ("-" alone is an operand). --help writes usage and
// --version the version line to standard output; both give 0. Otherwise -1: go on.
inline int SplitWords(int argc, char** argv, std::string_view tool, std::string_view usage,
                      ToolWords& words) {
  bool operandsOnly = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (operandsOnly || arg.empty() || arg[0] != '-' || arg == "-") {
      words.operands.emplace_back(arg);
    } else if (arg == "--") {
      operandsOnly = true;
    } else if (arg == "--help") {
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      return 0;
    } else if (arg == "--version") {
      const std::string line = platform::VersionLine(tool);
      std::fwrite(line.data(), 1, line.size(), stdout);
      return 0;
    } else {
      words.options.emplace_back(arg);
    }
  }
  return -1;
}

}  // namespace tools
