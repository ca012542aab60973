// corvilc: the batch help compiler for build scripts and editors. The same compiler as the
// authoring tool's, with no window: the first error goes to standard error as
// FILE:LINE:COLUMN: error: MESSAGE, the exit status says how it went.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compiler.h"
#include "make_rule.h"
#include "platform/codepage.h"
#include "platform/host_names.h"
#include "platform/platform.h"
#include "tools/common/command_line.h"

namespace {

constexpr int exitOk = 0;
constexpr int exitCompileError = 1;
constexpr int exitUsage = 2;

constexpr std::string_view usageText =
    "Usage: corvilc [--check] [-o OUTPUT] [--quiet] SOURCE\n"
    "Compiles the help source SOURCE (and the files it includes) into a compiled help file.\n"
    "\n"
    "  -c, --check          check the source only; write no file\n"
    "  -o, --output=OUTPUT  write the compiled file to OUTPUT (default: SOURCE with .hlp)\n"
    "  -q, --quiet          print nothing on success\n"
    "      --input-encoding=utf-8|cp437\n"
    "                       read every source as UTF-8 or as code page 437 (default: each\n"
    "                       file that is valid UTF-8 with non-ASCII characters is UTF-8)\n"
    "  -w                   print no warnings\n"
    "      --Werror         make warnings errors: no file is written\n"
    "      --warnings=LIST  turn warnings on (NAME) or off (no-NAME), comma-separated;\n"
    "                       all and no-all stand for every kind\n"
    "  -MD                  also write the files read as a make rule, into OUTPUT.d\n"
    "  -MF FILE             write that rule into FILE (implies -MD)\n"
    "      --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "      --               end the options: a SOURCE after it may start with -\n"
    "\n"
    "Files named by !INCLUDE are looked up in the directory of SOURCE.\n"
    "Warnings (FILE:LINE:COLUMN: warning: MESSAGE [NAME]) go to standard error; their names:\n"
    "  link-page title-quote open-if else-twice border colors-count colour-value link-count\n"
    "  unreachable unused-memory unused-define title-memory contrast mono-attributes\n"
    "  cut-text nested-if\n"
    "Exit status: 0 success, 1 compile error, 2 bad usage or an OUTPUT that is a source.\n"
    "On any failure no output file is written and an existing one is left as it was.\n";

struct Options {
  bool check = false;
  bool quiet = false;
  compiler::InputEncoding encoding = compiler::InputEncoding::Detect;
  std::string source;  // as the user gave them, for messages
  std::string output;
  bool warningsAreErrors = false;
  bool dependencies = false;     // -MD or -MF
  std::string dependencyFile;    // -MF FILE, as given
  std::string dependencyTarget;  // the compiled file, as the rule names it
  std::string dependencyHost;    // where the rule is written
};

void Error(std::string_view text) {
  platform::WriteStandardError(text);
}

int Usage(std::string_view problem) {
  Error("corvilc: " + std::string(problem) + "\n");
  Error("Try 'corvilc --help' for more information.\n");
  return exitUsage;
}

// "--warnings=" NAME | "no-" NAME | "all" | "no-all", comma-separated; false for a name no
// warning has.
bool SetWarnings(std::string_view list) {
  while (true) {
    const std::size_t comma = list.find(',');
    std::string_view word = list.substr(0, comma);
    const bool on = word.substr(0, 3) != "no-";
    if (!on) word.remove_prefix(3);
    compiler::WarningKind kind{};
    if (word == "all") {
      for (std::size_t i = 0; i < compiler::warningKinds; ++i) {
        compiler::SetWarningEnabled(static_cast<compiler::WarningKind>(i), on);
      }
    } else if (compiler::FindWarningKind(word, kind)) {
      compiler::SetWarningEnabled(kind, on);
    } else {
      return false;
    }
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

constexpr option longOptions[] = {
    {"check", no_argument, nullptr, 'c'},
    {"output", required_argument, nullptr, 'o'},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"input-encoding", required_argument, nullptr, 'E'},
    {"Werror", no_argument, nullptr, 'R'},
    {"warnings", required_argument, nullptr, 'W'},
    {nullptr, 0, nullptr, 0},
};

// Takes -MD and -MF FILE out of the arguments, as whole words before any "--", so that
// getopt_long never reads them as groups of short options; returns -1 to go on, else the exit
// status.
int TakeDependencyOptions(int& argc, char** argv, Options& options) {
  int kept = 1;
  bool ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (!ended && word == "--") ended = true;
    if (!ended && word == "-MD") {
      options.dependencies = true;
      continue;
    }
    if (!ended && word == "-MF") {
      if (i + 1 >= argc) return Usage("option '-MF' needs an argument");
      if (*argv[i + 1] == '\0') return Usage("option '-MF' needs a file name");
      options.dependencies = true;
      options.dependencyFile = argv[++i];
      continue;
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  argv[argc] = nullptr;
  return -1;
}

// Parses GNU-style options (grouped short options, --output=FILE, "--" before a source named
// like an option; -Werror, as gcc spells it, is --Werror); returns -1 to go on, else the exit
// status.
int ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
    if (std::string_view(argv[i]) == "-Werror") argv[i] = const_cast<char*>("--Werror");
  }
  std::vector<std::string> sources;
  const int status = tools::ReadCommandLine(
      argc, argv, "corvilc", "co:qw", longOptions,
      [&](int code, const char* value, std::string_view given) {
        switch (code) {
          case 'c':
            options.check = true;
            break;
          case 'q':
            options.quiet = true;
            break;
          case 'o':
            // An empty name would quietly mean the default output.
            if (*value == '\0') {
              return Usage("option '" + std::string(given) + "' needs a file name");
            }
            options.output = value;
            break;
          case 'w':  // as --warnings=no-all, so that a later --warnings turns kinds back on
            (void)SetWarnings("no-all");
            break;
          case 'R':
            options.warningsAreErrors = true;
            break;
          case 'W':
            if (!SetWarnings(value)) {
              return Usage("unknown warning in '--warnings=" + std::string(value) + "'");
            }
            break;
          case 'h':
            platform::WriteStandardOutput(usageText);
            return exitOk;
          case 'V':
            platform::WriteStandardOutput(platform::VersionLine("corvilc"));
            return exitOk;
          case 'E':
            if (std::string_view(value) == "utf-8" || std::string_view(value) == "UTF-8") {
              options.encoding = compiler::InputEncoding::Utf8;
            } else if (std::string_view(value) == "cp437") {
              options.encoding = compiler::InputEncoding::Cp437;
            } else {
              return Usage("--input-encoding takes utf-8 or cp437");
            }
            break;
          default:  // the source
            sources.emplace_back(value);
            break;
        }
        return tools::goOn;
      });
  if (status != tools::goOn) return status;
  if (sources.empty()) return Usage("no source file given");
  if (sources.size() > 1) return Usage("only one source file can be given");
  options.source = sources[0];
  return -1;
}

// The DOS name of a host path given on the command line; false with a message when it has a
// character no DOS name can hold.
bool DosName(const std::string& hostPath, std::string& dosName) {
  if (platform::DosNameOfArgument(hostPath, dosName)) return true;
  Error("corvilc: error: " + platform::ShownName(hostPath) +
        ": the name holds a character that code page 437 does not have\n");
  return false;
}

// A message on one line, its bytes shown as their code-page-437 glyphs: a source line quoted in
// a message may hold any byte, and none of them reaches the terminal as a control.
std::string OneLine(std::string_view message) {
  std::string out;
  for (char c : message) {
    if (c != '\r' && c != '\n') out.push_back(c);
  }
  return platform::GlyphsUtf8(out);
}

// The name of a source as the user knows it: the main source as given, an included one from
// where corvilc runs.
std::string ShownName(const compiler::SourcePlace& place, const Options& options,
                      const std::string& cwd) {
  if (place.inMainSource || place.fileName.empty()) return platform::ShownName(options.source);
  return platform::ShownName(platform::UserPath(place.fileName, cwd));
}

void PrintWarnings(const std::vector<compiler::CompileWarning>& warnings, const Options& options,
                   const std::string& cwd) {
  const std::string kind = options.warningsAreErrors ? ": error: " : ": warning: ";
  for (const compiler::CompileWarning& w : warnings) {
    Error(ShownName(w.place, options, cwd) + ":" + std::to_string(w.place.line) + ":" +
          std::to_string(w.place.column + 1) + kind + OneLine(w.message) + " [" +
          std::string(compiler::warningNames[static_cast<std::size_t>(w.kind)]) + "]\n");
  }
}

void PrintReport(const compiler::CompileReport& report, const Options& options,
                 const std::string& cwd) {
  if (report.warningsAsErrors) return;  // the warnings, printed as errors, said it all
  if (report.writeError) {
    // The message ends with the output's DOS name: show the host name instead.
    std::string message = OneLine(report.message);
    const std::string& output = report.fileName;
    std::string shown = platform::ShownName(options.output.empty() ? platform::UserPath(output, cwd)
                                                                   : options.output);
    if (report.overwritesSource) {
      const bool main = report.sourceName == compiler::Compiler().sourceName;
      const std::string source = main ? options.source : platform::UserPath(report.sourceName, cwd);
      Error("corvilc: error: " + shown + " would overwrite " + platform::ShownName(source) + "\n");
      return;
    }
    std::size_t at = message.rfind(output);
    if (!output.empty() && at != std::string::npos) message = message.substr(0, at) + shown;
    if (!report.hostError.empty()) message += ": " + report.hostError;
    Error("corvilc: error: " + message + "\n");
    return;
  }
  if (report.line == 0) {  // the main source could not be found
    Error("corvilc: error: File not found: " + platform::ShownName(options.source) + "\n");
    return;
  }
  for (std::size_t i = 0; i < report.includedFrom.size(); ++i) {
    const compiler::IncludeNote& note = report.includedFrom[i];
    std::string name = i == 0 ? options.source : platform::UserPath(note.name, cwd);
    Error(platform::ShownName(name) + ":" + std::to_string(note.line) +
          ": note: included from here\n");
  }
  std::string name = report.fileName.empty() || report.includedFrom.empty()
                         ? options.source
                         : platform::UserPath(report.fileName, cwd);
  const std::string place = platform::ShownName(name) + ":" + std::to_string(report.line) + ":" +
                            std::to_string(report.column + 1);
  Error(place + ": error: " + OneLine(report.message) + "\n");
  for (const compiler::CompileNote& note : report.notes) {
    Error(place + ": note: " + OneLine(note.message) + "\n");
  }
}

// Writes the make rule of the files read (see make_rule.h) through an exclusive temporary beside
// it that is renamed into place; false after a message. A name make cannot express is refused
// with no rule written.
bool WriteDependencies(const Options& options, const std::vector<std::string>& filesRead,
                       const std::string& cwd) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < filesRead.size(); ++i) {
    names.push_back(i == 0 ? options.source : platform::UserPath(filesRead[i], cwd));
  }
  std::string rule, refused;
  if (!makerule::Rule(options.dependencyTarget, names, rule, refused)) {
    Error("corvilc: error: " + platform::ShownName(refused) +
          ": make cannot read this name in a rule; no rule written to " +
          platform::ShownName(options.dependencyFile) + "\n");
    return false;
  }
  const bool ok = platform::ReplaceHostFile(options.dependencyHost, rule) == platform::DosError::Ok;
  if (!ok)
    Error("corvilc: error: cannot write " + platform::ShownName(options.dependencyFile) + "\n");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  int status = TakeDependencyOptions(argc, argv, options);
  if (status >= 0) return status;
  status = ParseOptions(argc, argv, options);
  if (status >= 0) return status;

  // Messages name files relative to where corvilc was started.
  const std::string cwd = platform::HostCurrentPath();
  std::string source, output;
  if (!DosName(options.source, source)) return exitCompileError;
  if (!options.output.empty() && !DosName(options.output, output)) return exitCompileError;
  if (source.find_first_of("*?") != std::string::npos) {
    return Usage("the source name may not hold wildcards");
  }

  // Included files are looked up from the directory the compile runs in, so the compile runs
  // in the source's directory: a source compiles alike from anywhere. The output named on the
  // command line stays where it was meant, named from the new directory.
  if (std::size_t slash = source.find_last_of("\\:"); slash != std::string::npos) {
    std::string outputHost;
    if (!output.empty()) {
      outputHost = options.output[0] == '/' ? options.output : cwd + "/" + options.output;
      outputHost = std::filesystem::path(outputHost).lexically_normal().string();
    }
    const bool root = slash == 0 || source[slash] == ':' || source[slash - 1] == ':';
    std::string directory = source.substr(0, root ? slash + 1 : slash);
    if (platform::ChangeDirectory(directory) != platform::DosError::Ok) {
      Error("corvilc: error: File not found: " + platform::ShownName(options.source) + "\n");
      return exitCompileError;
    }
    source.erase(0, slash + 1);
    if (!outputHost.empty() && !DosName(outputHost, output)) return exitCompileError;
  }

  // The rule names files as make sees them from here: the deps file's place is fixed before
  // the compile moves to the source's directory.
  if (options.dependencies) {
    const std::string target = options.output.empty()
                                   ? compiler::WithoutExtension(options.source) + ".hlp"
                                   : options.output;
    if (options.dependencyFile.empty()) options.dependencyFile = target + ".d";
    options.dependencyTarget = target;
    options.dependencyHost = options.dependencyFile[0] == '/' ? options.dependencyFile
                                                              : cwd + "/" + options.dependencyFile;
  }

  compiler::SetInteractive(false);
  compiler::SetOutputName(output);
  compiler::SetInputEncoding(options.encoding);
  compiler::SetWarningsAreErrors(options.warningsAreErrors);
  std::string errorText;
  uint8_t errorCode = 0;
  compiler::CompileHelpSource(source, errorText, errorCode, options.check);
  const compiler::CompilerState& state = compiler::Compiler();
  PrintWarnings(state.warnings, options, cwd);
  if (errorCode != 0) {
    PrintReport(state.report, options, cwd);
    return state.report.overwritesSource ? exitUsage : exitCompileError;
  }
  if (options.dependencies && !WriteDependencies(options, state.sourceNames, cwd)) {
    return exitCompileError;
  }
  if (!options.quiet) {
    const compiler::CompileSummary& s = state.summary;
    std::string counts = std::to_string(s.categories) +
                         (s.categories == 1 ? " category, " : " categories, ") +
                         std::to_string(s.pages) + (s.pages == 1 ? " page" : " pages");
    if (options.check) {
      platform::WriteStandardOutput(platform::ShownName(options.source) + ": syntax OK: " + counts +
                                    "\n");
    } else {
      platform::WriteStandardOutput(
          platform::ShownName(platform::UserPath(state.runFileName, cwd)) + ": " + counts + ", " +
          std::to_string(s.bytesWritten) + " bytes written\n");
    }
  }
  return exitOk;
}
