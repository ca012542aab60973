// corvilc: the batch help compiler for build scripts and editors. The same compiler as the
// authoring tool's, with no window: the first error goes to standard error as
// FILE:LINE:COLUMN: error: MESSAGE, the exit status says how it went.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compiler.h"
#include "platform/codepage.h"
#include "platform/platform.h"

namespace {

constexpr int exitOk = 0;
constexpr int exitCompileError = 1;
constexpr int exitUsage = 2;
constexpr std::size_t maxDosName = 80;

constexpr std::string_view usageText =
    "Usage: corvilc [--check] [-o OUTPUT] [--quiet] SOURCE\n"
    "Compiles the help source SOURCE (and the files it includes) into a compiled help file.\n"
    "\n"
    "  -c, --check          check the source only; write no file\n"
    "  -o, --output=OUTPUT  write the compiled file to OUTPUT (default: SOURCE with .hlp)\n"
    "  -q, --quiet          print nothing on success\n"
    "      --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "Files named by !INCLUDE are looked up in the directory of SOURCE.\n"
    "Exit status: 0 success, 1 compile error, 2 bad usage.\n"
    "On any failure no output file is written and an existing one is left as it was.\n";

struct Options {
  bool check = false;
  bool quiet = false;
  std::string source;
  std::string output;
};

void Error(std::string_view text) {
  platform::WriteStandardError(text);
}

int Usage(std::string_view problem) {
  Error("corvilc: " + std::string(problem) + "\n");
  Error("Try 'corvilc --help' for more information.\n");
  return exitUsage;
}

// Parses GNU-style options; returns -1 to go on, else the exit status.
int ParseOptions(int argc, char** argv, Options& options) {
  bool sources = false;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (sources || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.emplace_back(arg);
    } else if (arg == "--") {
      sources = true;
    } else if (arg == "--help") {
      platform::WriteStandardOutput(usageText);
      return exitOk;
    } else if (arg == "--version") {
      platform::WriteStandardOutput("corvilc (corvil) 1.0.0\n");
      return exitOk;
    } else if (arg == "--check" || arg == "-c") {
      options.check = true;
    } else if (arg == "--quiet" || arg == "-q") {
      options.quiet = true;
    } else if (arg == "-o" || arg == "--output") {
      if (i + 1 >= argc) return Usage("option '" + std::string(arg) + "' needs an argument");
      options.output = argv[++i];
    } else if (arg.substr(0, 9) == "--output=") {
      options.output = std::string(arg.substr(9));
    } else if (arg.substr(0, 2) == "-o") {
      options.output = std::string(arg.substr(2));
    } else {
      return Usage("unknown option '" + std::string(arg) + "'");
    }
  }
  if (positional.empty()) return Usage("no source file given");
  if (positional.size() > 1) return Usage("only one source file can be given");
  options.source = positional[0];
  return -1;
}

// The host directory of the process, with a trailing slash.
std::string HostCurrentDirectory() {
  std::string host;
  if (platform::HostPath(platform::CurrentDirectory(), false, host) != platform::DosError::Ok) {
    return {};
  }
  if (host.empty() || host.back() != '/') host += '/';
  return host;
}

// A host path as a DOS name: relative paths stay relative, absolute ones inside the current
// directory become relative, others get the C: form.
std::string DosName(std::string_view hostPath, const std::string& cwd) {
  std::string path(hostPath);
  if (!path.empty() && path[0] == '/') {
    if (!cwd.empty() && path.compare(0, cwd.size(), cwd) == 0) {
      path.erase(0, cwd.size());
    } else {
      return platform::DosPath(path);
    }
  }
  while (path.compare(0, 2, "./") == 0) path.erase(0, 2);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

// A DOS name of the compiler's back as a host path, relative to the current directory when it
// lies inside it.
std::string HostName(std::string_view dosName, const std::string& cwd) {
  std::string host;
  if (platform::HostPath(dosName, false, host) != platform::DosError::Ok &&
      platform::HostPath(dosName, true, host) != platform::DosError::Ok) {
    host = std::string(dosName);
    for (char& c : host) {
      if (c == '\\') c = '/';
    }
    return host;
  }
  if (!cwd.empty() && host.compare(0, cwd.size(), cwd) == 0) host.erase(0, cwd.size());
  return host;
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

// A host file name with its control bytes shown as "?".
std::string Shown(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return out;
}

void PrintReport(const compiler::CompileReport& report, const Options& options,
                 const std::string& cwd) {
  if (report.writeError) {
    // The message ends with the output's DOS name: show the host name instead.
    std::string message = OneLine(report.message);
    const std::string& output = report.fileName;
    std::string shown = options.output.empty() ? HostName(output, cwd) : options.output;
    std::size_t at = message.rfind(output);
    if (!output.empty() && at != std::string::npos) message = message.substr(0, at) + shown;
    Error("corvilc: error: " + Shown(message) + "\n");
    return;
  }
  if (report.line == 0) {  // the main source could not be found
    Error("corvilc: error: File not found: " + Shown(options.source) + "\n");
    return;
  }
  for (std::size_t i = 0; i < report.includedFrom.size(); ++i) {
    const compiler::IncludeNote& note = report.includedFrom[i];
    std::string name = i == 0 ? options.source : HostName(note.name, cwd);
    Error(Shown(name) + ":" + std::to_string(note.line) + ": note: included from here\n");
  }
  std::string name = report.fileName.empty() || report.includedFrom.empty()
                         ? options.source
                         : HostName(report.fileName, cwd);
  Error(Shown(name) + ":" + std::to_string(report.line) + ":" + std::to_string(report.column + 1) +
        ": error: " + OneLine(report.message) + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  int status = ParseOptions(argc, argv, options);
  if (status >= 0) return status;

  const std::string cwd = HostCurrentDirectory();
  std::string source = DosName(options.source, cwd);
  std::string output = options.output.empty() ? std::string() : DosName(options.output, cwd);
  if (source.size() > maxDosName || output.size() > maxDosName) {
    return Usage("file names are limited to 80 characters; use a shorter or relative path");
  }
  if (source.find_first_of("*?") != std::string::npos) {
    return Usage("the source name may not hold wildcards");
  }
  if (!output.empty()) {
    std::string sourceHost, outputHost;
    if (platform::HostPath(source, false, sourceHost) == platform::DosError::Ok &&
        platform::HostPath(output, false, outputHost) == platform::DosError::Ok &&
        sourceHost == outputHost) {
      return Usage("the output would overwrite the source");
    }
  }

  // Included files are looked up from the directory the compile runs in, so the compile runs
  // in the source's directory: a source compiles alike from anywhere. The output named on the
  // command line stays where it was meant.
  if (std::size_t slash = source.find_last_of("\\:"); slash != std::string::npos) {
    if (!output.empty()) {
      std::string host = options.output[0] == '/' ? options.output : cwd + options.output;
      output = platform::DosPath(std::filesystem::path(host).lexically_normal().string());
      if (output.size() > maxDosName) {
        return Usage("file names are limited to 80 characters; use a shorter output path");
      }
    }
    const bool root = slash == 0 || source[slash] == ':' || source[slash - 1] == ':';
    std::string directory = source.substr(0, root ? slash + 1 : slash);
    if (platform::ChangeDirectory(directory) != platform::DosError::Ok) {
      Error("corvilc: error: File not found: " + Shown(options.source) + "\n");
      return exitCompileError;
    }
    source.erase(0, slash + 1);
  }

  compiler::SetInteractive(false);
  compiler::SetOutputName(output);
  std::string errorText;
  uint8_t errorCode = 0;
  compiler::CompileHelpSource(source, errorText, errorCode, options.check);
  const compiler::CompilerState& state = compiler::Compiler();
  if (errorCode != 0) {
    PrintReport(state.report, options, cwd);
    return exitCompileError;
  }
  if (!options.quiet) {
    const compiler::CompileSummary& s = state.summary;
    std::string counts = std::to_string(s.categories) +
                         (s.categories == 1 ? " category, " : " categories, ") +
                         std::to_string(s.pages) + (s.pages == 1 ? " page" : " pages");
    if (options.check) {
      platform::WriteStandardOutput(Shown(options.source) + ": syntax OK: " + counts + "\n");
    } else {
      platform::WriteStandardOutput(Shown(HostName(state.runFileName, cwd)) + ": " + counts + ", " +
                                    std::to_string(s.bytesWritten) + " bytes written\n");
    }
  }
  return exitOk;
}
