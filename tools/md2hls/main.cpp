// md2hls: Markdown files (and manual pages turned into Markdown) as one help source with
// categories, pages and links. The conversion is the md2hls library's; this file reads the
// command line and the files and writes the source and the warnings.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "platform/codepage.h"
#include "platform/host_names.h"
#include "platform/platform.h"
#include "tools/md2hls/convert.h"

namespace {

constexpr int exitOk = 0;
constexpr int exitFailed = 1;

// The defaults named here are set in Options and, for --man, at the end of ParseOptions; a change
// there needs the same change in this text.
constexpr std::string_view usageText =
    "Usage: md2hls [OPTIONS] FILE.md... [-o OUT.hls]\n"
    "Converts Markdown files (CommonMark with GitHub's tables, strikethrough, autolinks and task\n"
    "lists) into one help source for corvilc: headings begin categories and pages, a contents\n"
    "category links them all, links to headings and between the files become links.\n"
    "\n"
    "  -o, --output=FILE  write the help source to FILE (default: standard output)\n"
    "      --split=N      headings of level 1 to N begin a category, deeper ones a page in it\n"
    "                     (default 2; 0: one category per file)\n"
    "      --man          the files are manual pages in Markdown (mandoc -T markdown or\n"
    "                     pandoc -f man -t gfm): the NAME line is the title, name(N) of a page\n"
    "                     converted in the same run is a link; --split defaults to 0\n"
    "      --theme=NAME   colours of emphasis, code and headings: blue (default) or plain\n"
    "  -w                 print no warnings\n"
    "      --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "A FILE of - reads standard input. Warnings (FILE:LINE:COLUMN: warning: MESSAGE [NAME]) go\n"
    "to standard error; their names:\n"
    "  html code-cut characters link split link-count\n"
    "Exit status: 0 success (with or without warnings), 1 a file that cannot be read or text\n"
    "beyond what a help file holds, 2 bad usage or an output that is one of the files.\n";

// An empty output means standard output. The other defaults hold for a run that gives no options.
struct Options {
  std::vector<std::string> files;
  std::string output;
  int split = 2;
  // Tells a typed --split=2 from the default 2. With --man alone the level becomes 0, with --man
  // --split=2 it stays 2, whichever of the two options comes first.
  bool splitGiven = false;
  bool man = false;
  bool quietWarnings = false;
  md2hls::Theme theme = md2hls::Theme::Blue;
};

// ParseOptions hands the result on as the exit status, so it must not be negative: main would take
// that as the sign to go on.
int Usage(std::string_view problem) {
  return tools::UsageError("md2hls", problem);
}

// The codes begin above 255, so that an option without a short form cannot share a code with a
// character such as 'o' or 'w'; one switch serves both.
constexpr int optionSplit = 256, optionMan = 257, optionTheme = 258, optionHelp = 259,
              optionVersion = 260;
// getopt_long finds the end of the table by the entry of zeros, which has to stay last. --output
// yields 'o', so that it shares the case of -o.
constexpr option longOptions[] = {
    {"output", required_argument, nullptr, 'o'},
    {"split", required_argument, nullptr, optionSplit},
    {"man", no_argument, nullptr, optionMan},
    {"theme", required_argument, nullptr, optionTheme},
    {"help", no_argument, nullptr, optionHelp},
    {"version", no_argument, nullptr, optionVersion},
    {nullptr, 0, nullptr, 0},
};

// Reads the command line; returns -1 to go on, else the exit status.
int ParseOptions(int argc, char** argv, Options& options) {
  const int status = tools::ReadCommandLine(
      argc, argv, "md2hls", "o:w", longOptions,
      [&](int code, const char* value, std::string_view given) {
        // An option without an argument may come with a null value, and a string_view must not be
        // built from a null pointer.
        const std::string_view text = value != nullptr ? value : "";
        switch (code) {
          case 'o':
            if (text.empty()) return Usage("option '" + std::string(given) + "' needs a file name");
            options.output = text;
            break;
          case 'w':
            options.quietWarnings = true;
            break;
          case optionMan:
            options.man = true;
            break;
          case optionSplit:
            // The length is tested first, since an empty text has no text[0]. "3" passes and
            // becomes 3; "7", "12" and "-1" are refused.
            if (text.size() != 1 || text[0] < '0' || text[0] > '6') {
              return Usage("--split takes a heading level from 0 to 6");
            }
            options.split = text[0] - '0';
            options.splitGiven = true;
            break;
          case optionTheme:
            if (text == "blue") {
              options.theme = md2hls::Theme::Blue;
            } else if (text == "plain") {
              options.theme = md2hls::Theme::Plain;
            } else {
              return Usage("--theme takes blue or plain");
            }
            break;
          case optionHelp:
            platform::WriteStandardOutput(usageText);
            return exitOk;
          case optionVersion:
            platform::WriteStandardOutput(platform::VersionLine("md2hls"));
            return exitOk;
          default:  // a Markdown file
            // The order given is kept, and main passes the files to the conversion in that order.
            options.files.emplace_back(text);
            break;
        }
        return tools::goOn;
      });
  // Leaves before the checks below, so that --help and --version need no file name.
  if (status != tools::goOn) return status;
  if (options.files.empty()) return Usage("no Markdown file given");
  // The source written over a Markdown file read would lose it.
  for (const std::string& file : options.files) {
    // With ec, equivalent returns false for an output that does not exist yet; the overload
    // without it would throw.
    std::error_code ec;
    // Equal names are caught first, then other spellings of one file, such as ./a.md and a.md, or
    // a link to it. Standard input has no path to compare.
    if (!options.output.empty() && file != "-" &&
        (file == options.output || std::filesystem::equivalent(file, options.output, ec))) {
      return Usage("the output " + platform::ShownText(options.output) + " would overwrite " +
                   platform::ShownText(file));
    }
  }
  if (options.man && !options.splitGiven) options.split = 0;
  return -1;
}

// Replaces text with the whole content. An empty file is a success with an empty text.
bool ReadFile(const std::string& name, std::string& text) {
  if (name == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin.rdbuf()), {});
    return !std::cin.bad();
  }
  // Binary mode keeps the line ends as they are in the file; text mode on Windows would turn CR LF
  // into LF.
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  const int status = ParseOptions(argc, argv, options);
  if (status >= 0) return status;

  md2hls::ConvertRequest request;
  request.split = options.split;
  request.man = options.man;
  request.theme = options.theme;
  for (const std::string& name : options.files) {
    md2hls::MarkdownFile file;
    file.name = name;
    // One unreadable file ends the run before anything is converted, so no partial source is
    // written.
    if (!ReadFile(name, file.text)) {
      platform::WriteStandardError("md2hls: error: cannot read " + name + "\n");
      return exitFailed;
    }
    request.files.push_back(std::move(file));
  }
  const md2hls::ConvertResult result = md2hls::ConvertMarkdown(request);
  // Printed before result.ok is looked at, so that the warnings of a failed conversion show too.
  // -w silences these but not the errors.
  if (!options.quietWarnings) {
    for (const md2hls::ConvertWarning& w : result.warnings) {
      // Messages quote text of the files in code page 437.
      platform::WriteStandardError(
          w.file + ":" + std::to_string(w.line) + ":" + std::to_string(w.column) +
          ": warning: " + platform::GlyphsUtf8(w.message) + " [" + w.name + "]\n");
    }
  }
  // The output is touched only beyond this point, so a failed conversion leaves an existing file
  // as it was.
  if (!result.ok) {
    platform::WriteStandardError("md2hls: error: " + platform::GlyphsUtf8(result.error) + "\n");
    return exitFailed;
  }
  if (options.output.empty()) {
    if (!platform::WriteStandardOutputBytes(result.source)) {
      platform::WriteStandardError("md2hls: error writing standard output\n");
      return exitFailed;
    }
    return exitOk;
  }
  if (platform::ReplaceHostFile(options.output, result.source) != platform::DosError::Ok) {
    platform::WriteStandardError("md2hls: error: cannot write " + options.output + ": " +
                                 platform::LastErrorText() + "\n");
    return exitFailed;
  }
  return exitOk;
}
