// hlp2hls: a compiled help file back into a help source that compiles to the same file. For
// recovering a lost source and for reviewing what a file holds.
#include <string>
#include <string_view>
#include <vector>

#include "compiler/decompiler.h"
#include "platform/codepage.h"
#include "platform/host_names.h"
#include "platform/platform.h"
#include "tools/common/command_line.h"

namespace {

constexpr int exitOk = 0;
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

constexpr std::string_view usageText =
    "Usage: hlp2hls [-o OUTPUT] FILE.hlp\n"
    "Writes the help source of a compiled help file, which compiles back to the same file.\n"
    "\n"
    "  -o, --output=OUTPUT  write the source to OUTPUT, a file that does not exist yet\n"
    "                       (default: standard output)\n"
    "      --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "What the source language cannot express is said in a !REM line of the source and on\n"
    "standard error.\n"
    "On a terminal the source is shown as the glyphs of its code-page-437 bytes.\n"
    "Exit status: 0 success, 1 a file that cannot be read or written, or a page the source\n"
    "language cannot express, 2 bad usage.\n";

void Error(std::string_view text) {
  platform::WriteStandardError(text);
}

int Usage(std::string_view problem) {
  Error("hlp2hls: " + std::string(problem) + "\n");
  Error("Try 'hlp2hls --help' for more information.\n");
  return exitUsage;
}

constexpr option longOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The source for a terminal: each line's bytes as their glyphs, so that no byte of the file
// reaches the terminal as a control.
std::string ForTerminal(std::string_view source) {
  std::string out;
  while (!source.empty()) {
    const std::size_t end = source.find("\r\n");
    out += platform::GlyphsUtf8(source.substr(0, end)) + "\n";
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 2);
  }
  return out;
}

// Reads the whole file named on the command line; false with the host's reason.
bool ReadInput(const std::string& argument, std::string& bytes, std::string& reason) {
  if (platform::HostDirectoryExists(argument)) {
    reason = "Is a directory";
    return false;
  }
  std::string dosName;
  platform::FileHandle handle = platform::noFile;
  if (!platform::DosNameOfArgument(argument, dosName) ||
      platform::OpenFile(dosName, platform::OpenMode::Read, handle) != platform::DosError::Ok) {
    reason = platform::LastErrorText();
    if (reason.empty()) reason = "No such file or directory";
    return false;
  }
  bool ok = true;
  char block[65536];
  for (;;) {
    uint32_t got = 0;
    if (platform::ReadFile(handle, block, sizeof block, got) != platform::DosError::Ok) {
      reason = platform::LastErrorText();
      ok = false;
      break;
    }
    bytes.append(block, got);
    if (got < sizeof block) break;
  }
  (void)platform::CloseFile(handle);
  if (!ok && reason.empty()) reason = "cannot be read";
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  std::vector<std::string> files;
  const int status = tools::ReadCommandLine(
      argc, argv, "hlp2hls", "o:", longOptions,
      [&](int code, const char* value, std::string_view given) {
        switch (code) {
          case 'o':
            // An empty name would quietly mean standard output.
            if (*value == '\0')
              return Usage("option '" + std::string(given) + "' needs a file name");
            output = value;
            break;
          case 'h':
            platform::WriteStandardOutput(usageText);
            return exitOk;
          case 'V':
            platform::WriteStandardOutput(platform::VersionLine("hlp2hls"));
            return exitOk;
          default:  // an operand
            files.emplace_back(value);
            break;
        }
        return tools::goOn;
      });
  if (status != tools::goOn) return status;
  if (files.empty()) return Usage("no help file given");
  if (files.size() > 1) return Usage("only one help file can be given");
  const std::string input = files[0];
  const std::string shownInput = platform::ShownName(input);

  std::string bytes, reason;
  if (!ReadInput(input, bytes, reason)) {
    Error("hlp2hls: error: " + shownInput + ": " + platform::ShownText(reason) + "\n");
    return exitFailure;
  }
  const compiler::DecompileResult result = compiler::DecompileHelpFile(bytes);
  if (!result.helpFile) {
    Error("hlp2hls: error: " + shownInput + ": " + result.error + "\n");
    return exitFailure;
  }

  bool written = false;
  if (output.empty()) {
    written = platform::WriteStandardOutputBytes(
        platform::StandardOutputIsTerminal() ? ForTerminal(result.source) : result.source);
  } else {
    // A file that exists is never replaced: the source may be the only copy of something.
    const platform::NewFileResult created = platform::CreateNewHostFile(output, result.source);
    if (created == platform::NewFileResult::Exists ||
        created == platform::NewFileResult::NotCreated) {
      Error("hlp2hls: error: " + platform::ShownName(output) +
            (created == platform::NewFileResult::Exists ? ": the file exists\n"
                                                        : ": cannot be created\n"));
      return exitFailure;
    }
    written = created == platform::NewFileResult::Ok;
  }
  if (!written) {
    Error("hlp2hls: error: " +
          (output.empty() ? std::string("standard output") : platform::ShownName(output)) +
          ": cannot be written\n");
    return exitFailure;
  }
  for (const compiler::DecompileProblem& p : result.problems) {
    Error("hlp2hls: " + shownInput + ": " +
          (p.category.empty() ? "" : "category " + platform::ShownText(p.category) + ", ") +
          platform::ShownText(p.what) + ": the source language cannot express it" +
          (p.count > 1 ? " (and " + std::to_string(p.count - 1) + " more like it)" : "") + "\n");
  }
  return result.problems.empty() ? exitOk : exitFailure;
}
