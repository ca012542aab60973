// The Markdown parser of md2hls: CommonMark with the GitHub extensions (tables, strikethrough,
// autolinks, task lists) read by the cmark-gfm library, handed on as a tree of our own records
// so that no type of the library leaves this module.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace md2hls {

enum class NodeKind : uint8_t {
  Document = 0,
  BlockQuote = 1,
  List = 2,
  Item = 3,
  CodeBlock = 4,
  HtmlBlock = 5,
  Paragraph = 6,
  Heading = 7,
  ThematicBreak = 8,
  Table = 9,
  TableRow = 10,
  TableCell = 11,
  Text = 12,
  SoftBreak = 13,
  LineBreak = 14,
  Code = 15,
  HtmlInline = 16,
  Emphasis = 17,
  Strong = 18,
  Strikethrough = 19,
  Link = 20,
  Image = 21,
  Other = 22,  // a block the library knows and we do not (its children are kept)
};

enum class CellAlign : uint8_t { Left = 0, Right = 1, Center = 2 };

struct MarkdownNode {
  NodeKind kind = NodeKind::Document;
  std::string text;               // the literal of Text, Code, CodeBlock and the HTML kinds (UTF-8)
  std::string url;                // Link and Image destinations
  int level = 0;                  // Heading: 1..6
  bool ordered = false;           // List: numbered
  int start = 1;                  // List: the first number
  char delimiter = '.';           // List: "." or ")" after the numbers
  bool tight = true;              // List: no blank lines between items
  bool fenced = false;            // CodeBlock: between fences (its text starts a line below)
  bool task = false;              // Item: a task list item
  bool checked = false;           // Item: its box is ticked
  bool header = false;            // TableRow: the header row
  std::vector<CellAlign> aligns;  // Table: one per column
  int line = 0;                   // 1-based line in the source where the node starts
  int column = 0;                 // 1-based column
  std::vector<MarkdownNode> children;
};

// Parses UTF-8 Markdown into root (a Document). Never fails on any input: every text is
// Markdown. False only when the library cannot be set up.
[[nodiscard]] bool ParseMarkdown(std::string_view text, MarkdownNode& root);

}  // namespace md2hls
