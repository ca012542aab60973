// corvilc: the batch help compiler for build scripts and editors. The same compiler as the
// authoring tool's, with no window: the first error goes to standard error as
// FILE:LINE:COLUMN: error: MESSAGE, the exit status says how it went.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "compiler/diagnostic_text.h"
#include "make_rule.h"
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
    "      --entry=NAME[,NAME...]\n"
    "                       categories readers enter from outside (a topic, the index,\n"
    "                       a search): the unreachable warning counts them as reached\n"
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
    "  cut-text nested-if encoding tab\n"
    "Exit status: 0 success, 1 compile error, 2 bad usage or an OUTPUT that is a source.\n"
    "On any failure no output file is written and an existing one is left as it was.\n";

struct Options {
  bool check = false;
  bool quiet = false;
  compiler::InputEncoding encoding = compiler::InputEncoding::Detect;
  std::string source;  // as the user gave them, for messages
  std::string output;
  bool warningsAreErrors = false;
  std::vector<std::string> entryCategories;  // --entry, in the order given
  std::array<bool, compiler::warningKinds> warningsOn = compiler::CompileRequest{}.warningsOn;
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
bool SetWarnings(std::string_view list, std::array<bool, compiler::warningKinds>& warningsOn) {
  while (true) {
    const std::size_t comma = list.find(',');
    std::string_view word = list.substr(0, comma);
    const bool on = word.substr(0, 3) != "no-";
    if (!on) word.remove_prefix(3);
    compiler::WarningKind kind{};
    if (word == "all") {
      warningsOn.fill(on);
    } else if (compiler::FindWarningKind(word, kind)) {
      warningsOn[static_cast<std::size_t>(kind)] = on;
    } else {
      return false;
    }
    if (comma == std::string_view::npos) return true;
    list.remove_prefix(comma + 1);
  }
}

constexpr option longOptions[] = {
    {"check", no_argument, nullptr, 'c'},       {"output", required_argument, nullptr, 'o'},
    {"quiet", no_argument, nullptr, 'q'},       {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},     {"input-encoding", required_argument, nullptr, 'E'},
    {"Werror", no_argument, nullptr, 'R'},      {"warnings", required_argument, nullptr, 'W'},
    {"entry", required_argument, nullptr, 'N'}, {nullptr, 0, nullptr, 0},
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
            (void)SetWarnings("no-all", options.warningsOn);
            break;
          case 'R':
            options.warningsAreErrors = true;
            break;
          case 'W':
            if (!SetWarnings(value, options.warningsOn)) {
              return Usage("unknown warning in '--warnings=" + std::string(value) + "'");
            }
            break;
          case 'N': {
            // Comma-separated category names; an empty one is a slip.
            std::string_view list = value;
            while (true) {
              const std::size_t comma = list.find(',');
              const std::string_view name = list.substr(0, comma);
              if (name.empty()) return Usage("'--entry' needs category names, comma-separated");
              options.entryCategories.emplace_back(name);
              if (comma == std::string_view::npos) break;
              list.remove_prefix(comma + 1);
            }
            break;
          }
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

void PrintReport(const compiler::CompileResult& result, const Options& options,
                 const std::string& cwd) {
  if (result.warningsAsErrors) return;  // the warnings, printed as errors, said it all
  const compiler::CompileDiagnostic& error = result.error;
  if (result.writeError) {
    // The message ends with the output's DOS name: show the host name instead.
    const std::string shown = platform::ShownName(
        options.output.empty() ? platform::UserPath(result.outputDosName, cwd) : options.output);
    if (result.overwrittenSource >= 0) {
      const auto& source = result.files[static_cast<std::size_t>(result.overwrittenSource)];
      Error("corvilc: error: " + shown + " would overwrite " +
            platform::ShownName(source.displayName) + "\n");
      return;
    }
    std::string message = result.writeMessage.empty() ? error.message : result.writeMessage + shown;
    if (!result.hostReason.empty()) message += ": " + result.hostReason;
    Error("corvilc: error: " + message + "\n");
    return;
  }
  Error(compiler::ErrorLines(result, "corvilc", platform::ShownName(options.source)));
}

// Writes the make rule of the files read (see make_rule.h) through an exclusive temporary beside
// it that is renamed into place; false after a message. A name make cannot express is refused
// with no rule written.
bool WriteDependencies(const Options& options,
                       const std::vector<compiler::SourceFileRead>& filesRead) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < filesRead.size(); ++i) {
    names.push_back(i == 0 ? options.source : filesRead[i].displayName);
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

  // Included files are looked up in the source's directory, so a source compiles alike from
  // anywhere; the output named on the command line is where it was meant, from here.
  compiler::CompileRequest request;
  request.mainSource = options.source;
  request.output = options.check ? compiler::OutputKind::None : compiler::OutputKind::File;
  request.outputPath = options.output;
  request.inputEncoding = options.encoding;
  request.warningsOn = options.warningsOn;
  request.warningsAreErrors = options.warningsAreErrors;
  request.entryCategories = options.entryCategories;
  request.tables = false;  // only the diagnostics, the files read and the summary are printed
  const compiler::CompileResult result = compiler::Compile(request);
  Error(compiler::WarningLines(result, options.warningsAreErrors));
  if (!result.ok) {
    PrintReport(result, options, cwd);
    return result.overwrittenSource >= 0 ? exitUsage : exitCompileError;
  }
  // The rule names files as make sees them from here: the compiled file as it was written (a
  // new file's name is in lower case), so that make finds the target it names.
  if (options.dependencies) {
    const std::string target =
        options.output.empty() ? platform::UserPath(result.outputDosName, cwd) : options.output;
    if (options.dependencyFile.empty()) options.dependencyFile = target + ".d";
    options.dependencyTarget = target;
    options.dependencyHost = options.dependencyFile[0] == '/' ? options.dependencyFile
                                                              : cwd + "/" + options.dependencyFile;
    if (!WriteDependencies(options, result.files)) return exitCompileError;
  }
  if (!options.quiet) {
    const compiler::CompileSummary& s = result.summary;
    std::string counts = std::to_string(s.categories) +
                         (s.categories == 1 ? " category, " : " categories, ") +
                         std::to_string(s.pages) + (s.pages == 1 ? " page" : " pages");
    if (options.check) {
      platform::WriteStandardOutput(platform::ShownName(options.source) + ": syntax OK: " + counts +
                                    "\n");
    } else {
      platform::WriteStandardOutput(
          platform::ShownName(platform::UserPath(result.outputDosName, cwd)) + ": " + counts +
          ", " + std::to_string(s.bytesWritten) + " bytes written\n");
    }
  }
  return exitOk;
}
