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
    "Usage: hlp2hls [-o OUTPUT] [--encoding=utf-8|cp437] FILE.hlp\n"
    "Writes the help source of a compiled help file, which compiles back to the same file.\n"
    "\n"
    "  -o, --output=OUTPUT  write the source to OUTPUT, a file that does not exist yet\n"
    "                       (default: standard output)\n"
    "      --encoding=ENC   utf-8 (the default): UTF-8 with LF line ends, or code page 437\n"
    "                       with CR LF where UTF-8 would not compile back the same;\n"
    "                       cp437: code page 437 with CR LF always\n"
    "      --help           show this help and exit\n"
    "      --version        show the version and exit\n"
    "\n"
    "What the source language cannot express is said in a !REM line of the source and on\n"
    "standard error, once for each kind with a count.\n"
    "On a terminal a code-page-437 source is shown as the glyphs of its bytes.\n"
    "Exit status: 0 success (the source compiles back to the same bytes), 1 a file that cannot\n"
    "be read or written, a page the source language cannot express or a source that would\n"
    "compile to other bytes, 2 bad usage.\n";

void Error(std::string_view text) {
  platform::WriteStandardError(text);
}

// Returns the exit status so that a caller can report and leave in one statement.
int Usage(std::string_view problem) {
  Error("hlp2hls: " + std::string(problem) + "\n");
  Error("Try 'hlp2hls --help' for more information.\n");
  return exitUsage;
}

constexpr option longOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"encoding", required_argument, nullptr, 'e'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// The source for a terminal: each line's bytes as their glyphs, so that no byte of the file
// reaches the terminal as a control.
std::string ForTerminal(std::string_view source) {
  std::string out;
  while (!source.empty()) {
    // The last line may lack its line end: "AB\r\nCD" gives "AB\nCD\n", as npos makes substr take
    // the rest and the prefix removal empty the view.
    const std::size_t end = source.find("\r\n");
    out += platform::GlyphsUtf8(source.substr(0, end)) + "\n";
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + 2);
  }
  return out;
}

// A UTF-8 source for a terminal: its control bytes (a text line may hold some) as their
// glyphs, so that none reaches the terminal as a control.
std::string Utf8ForTerminal(std::string_view source) {
  std::string out;
  out.reserve(source.size());
  for (const char c : source) {
    const auto b = static_cast<uint8_t>(c);
    if ((b < 0x20 && c != '\n') || b == 0x7F) {
      platform::AppendGlyphUtf8(b, out);
    } else {
      out.push_back(c);
    }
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

// The form of the source: UTF-8 when it compiles back to the same bytes (the compiler tells
// UTF-8 from code page 437 by itself), else code page 437; with cp437 always code page 437.
// Sets exact when the form written compiles back to the same bytes.
std::string SourceForm(const compiler::DecompileResult& result, std::string_view bytes,
                       bool cp437Only, bool& utf8, bool& exact) {
  utf8 = false;
  exact = false;
  if (!result.problems.empty()) return result.source;
  if (!cp437Only) {
    std::string text = compiler::Utf8Source(result.source);
    if (compiler::CompilesBack(text, bytes)) {
      utf8 = true;
      exact = true;
      return text;
    }
  }
  exact = compiler::CompilesBack(result.source, bytes);
  return result.source;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  bool cp437Only = false;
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
          case 'e':
            if (std::string_view(value) != "utf-8" && std::string_view(value) != "cp437") {
              return Usage("unknown encoding '" + platform::ShownText(value) +
                           "' (utf-8 or cp437)");
            }
            cp437Only = std::string_view(value) == "cp437";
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

  bool utf8 = false, exact = false;
  const std::string text = SourceForm(result, bytes, cp437Only, utf8, exact);

  bool written = false;
  if (output.empty()) {
    const bool terminal = platform::StandardOutputIsTerminal();
    written = platform::WriteStandardOutputBytes(!terminal ? text
                                                 : utf8    ? Utf8ForTerminal(text)
                                                           : ForTerminal(text));
  } else {
    // A file that exists is never replaced: the source may be the only copy of something.
    const platform::NewFileResult created = platform::CreateNewHostFile(output, text);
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
  if (!result.problems.empty()) return exitFailure;
  if (!exact) {
    Error("hlp2hls: " + shownInput +
          ": the source does not compile back to the same bytes (a file the compiler did not "
          "write)\n");
    return exitFailure;
  }
  if (!utf8 && !cp437Only) {
    Error("hlp2hls: " + shownInput +
          ": the source is written in code page 437 with CR LF: as UTF-8 it would not compile "
          "back to the same bytes\n");
  }
  return exitOk;
}
