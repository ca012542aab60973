// md2hls: Markdown files (and manual pages turned into Markdown) as one help source with
// categories, pages and links. The conversion is the md2hls library's; this file reads the
// command line and the files and writes the source and the warnings.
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
    "beyond what a help file holds, 2 bad usage.\n";

struct Options {
  std::vector<std::string> files;
  std::string output;
  int split = 2;
  bool splitGiven = false;
  bool man = false;
  bool quietWarnings = false;
  md2hls::Theme theme = md2hls::Theme::Blue;
};

int Usage(std::string_view problem) {
  return tools::UsageError("md2hls", problem);
}

// The value of "--name=value" or of "-o value"; false when there is none.
bool OptionValue(const std::string& option, std::string_view name, std::string& value) {
  const std::string prefix = std::string(name) + "=";
  if (!option.starts_with(prefix)) return false;
  value = option.substr(prefix.size());
  return true;
}

// Reads the command line; returns -1 to go on, else the exit status. "-o FILE" takes the next
// word, so the words are walked here rather than split first.
int ParseOptions(int argc, char** argv, Options& options) {
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "--") {
      for (int k = i; k < argc; ++k) rest.push_back(argv[k]);
      break;
    }
    if (word == "-o" || word == "--output") {
      if (i + 1 >= argc) return Usage("option '" + std::string(word) + "' needs a file name");
      options.output = argv[++i];
      if (options.output.empty()) return Usage("option '-o' needs a file name");
      continue;
    }
    rest.push_back(argv[i]);
  }
  rest.push_back(nullptr);
  tools::ToolWords words;
  const int status =
      tools::SplitWords(static_cast<int>(rest.size()) - 1, rest.data(), "md2hls", usageText, words);
  if (status >= 0) return status;
  for (const std::string& option : words.options) {
    std::string value;
    if (option == "--man") {
      options.man = true;
    } else if (option == "-w") {
      options.quietWarnings = true;
    } else if (OptionValue(option, "--output", value) || option.starts_with("-o")) {
      if (value.empty()) value = option.substr(2);
      if (value.empty()) return Usage("option '--output' needs a file name");
      options.output = value;
    } else if (OptionValue(option, "--split", value)) {
      if (value.size() != 1 || value[0] < '0' || value[0] > '6') {
        return Usage("--split takes a heading level from 0 to 6");
      }
      options.split = value[0] - '0';
      options.splitGiven = true;
    } else if (OptionValue(option, "--theme", value)) {
      if (value == "blue") {
        options.theme = md2hls::Theme::Blue;
      } else if (value == "plain") {
        options.theme = md2hls::Theme::Plain;
      } else {
        return Usage("--theme takes blue or plain");
      }
    } else {
      return Usage("unknown option '" + platform::ShownText(option) + "'");
    }
  }
  if (words.operands.empty()) return Usage("no Markdown file given");
  options.files = words.operands;
  if (options.man && !options.splitGiven) options.split = 0;
  return -1;
}

bool ReadFile(const std::string& name, std::string& text) {
  if (name == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin.rdbuf()), {});
    return !std::cin.bad();
  }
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
    if (!ReadFile(name, file.text)) {
      platform::WriteStandardError("md2hls: error: cannot read " + name + "\n");
      return exitFailed;
    }
    request.files.push_back(std::move(file));
  }
  const md2hls::ConvertResult result = md2hls::ConvertMarkdown(request);
  if (!options.quietWarnings) {
    for (const md2hls::ConvertWarning& w : result.warnings) {
      // Messages quote text of the files in code page 437.
      platform::WriteStandardError(
          w.file + ":" + std::to_string(w.line) + ":" + std::to_string(w.column) +
          ": warning: " + platform::GlyphsUtf8(w.message) + " [" + w.name + "]\n");
    }
  }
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
