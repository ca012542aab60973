// Markdown blocks laid out as lines of a page window: paragraphs wrapped to its width, lists,
// block quotes, code blocks, tables and rules drawn in code-page-437 characters, each character
// with its style and, inside a link to a heading of the run, the number of that link.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/md2hls/characters.h"
#include "tools/md2hls/markdown.h"

namespace md2hls {

// How a character is drawn; the theme gives each style its colours.
enum class Style : uint8_t {
  Plain = 0,
  Emphasis = 1,
  Strong = 2,
  Code = 3,
  Strike = 4,
  Heading = 5,
  CodeBlock = 6,
  Bar = 7,  // the bar of a block quote
};
inline constexpr std::size_t styleCount = 8;

inline constexpr int noLink = -1;

struct Cell {
  char ch = ' ';  // code page 437, 0x20..0xFE
  Style style = Style::Plain;
  int link = noLink;  // index into LayoutContext::targets
};

struct Line {
  std::vector<Cell> cells;
  Style fill = Style::Plain;  // the style of the rest of the window line after the cells
};

// A warning of the layout, at a place of the Markdown file being laid out.
struct LayoutWarning {
  int line = 0;
  int column = 0;
  std::string message;
  std::string name;
};

struct LayoutContext {
  int width = 78;    // the window interior, in characters
  bool man = false;  // "name(N)" references become links through manTarget
  // A link destination that names a heading or a file of the run: true with its target.
  std::function<bool(std::string_view url, std::string& target)> internalTarget;
  // A "name(section)" of a page converted in the same run: true with its target.
  std::function<bool(std::string_view name, std::string_view section, std::string& target)>
      manTarget;
  CharacterUses* uses = nullptr;

  // Filled by the layout of one section.
  std::vector<std::string> targets;    // internal link targets, by link number
  std::vector<std::string> addresses;  // external addresses, numbered from 1 in the text
  std::vector<LayoutWarning> warnings;
  bool inlineHtmlWarned = false;  // inline HTML is reported once per file
};

// Appends the lines of the blocks, with a blank line between blocks.
void LayoutBlocks(const std::vector<const MarkdownNode*>& blocks, LayoutContext& context,
                  std::vector<Line>& lines);

// Appends a heading's text wrapped in the Heading style.
void LayoutHeading(const MarkdownNode& heading, LayoutContext& context, std::vector<Line>& lines);

// Appends the numbered list of the section's external addresses, if there are any.
void LayoutAddresses(LayoutContext& context, std::vector<Line>& lines);

// The text of inline content without styles or links (images as their alt text), in code
// page 437.
std::string PlainText(const MarkdownNode& node, CharacterUses& uses);

// The same in UTF-8, as written in the file (for anchors).
std::string PlainUtf8(const MarkdownNode& node);

}  // namespace md2hls
