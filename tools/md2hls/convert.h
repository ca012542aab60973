// md2hls's converter: Markdown files (and manual pages turned into Markdown) in, one help source
// out, with the document's headings as categories and pages and its cross-references as links.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace md2hls {

struct MarkdownFile {
  std::string name;  // as the user gave it: messages name it, links between files match it
  std::string text;  // UTF-8
};

enum class Theme : uint8_t {
  Blue = 0,   // light text on blue, bright and underlined text on mono displays
  Plain = 1,  // no colours: the page's own text colour throughout
};

struct ConvertRequest {
  std::vector<MarkdownFile> files;
  int split = 2;     // headings of this level or above begin a category; 0: one per file
  bool man = false;  // the files are manual pages: NAME line as title, name(N) as links
  Theme theme = Theme::Blue;
};

struct ConvertWarning {
  std::string file;  // MarkdownFile::name
  int line = 0;      // 1-based
  int column = 0;    // 1-based
  std::string message;
  std::string name;  // the kind: html, code-cut, characters, link, split, link-count
  bool operator==(const ConvertWarning&) const = default;
};

struct ConvertResult {
  bool ok = false;
  std::string error;   // why the files were refused (a limit of the help file), when !ok
  std::string source;  // the help source, UTF-8 with LF line ends
  std::vector<ConvertWarning> warnings;
  int split = 0;       // the heading level that began categories
  int categories = 0;  // the contents included
  int pages = 0;
};

// Converts the files into one help source. Refuses (ok false, error set) only when the help
// file's limits cannot be met: more pages than a help file holds, or more categories than it
// holds even with one category per file.
ConvertResult ConvertMarkdown(const ConvertRequest& request);

// The names of the warning kinds, for --help.
inline constexpr const char* warningKindList = "html code-cut characters link split link-count";

}  // namespace md2hls
