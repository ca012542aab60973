// The layout of Markdown blocks: inline content flattened into styled characters, then wrapped
// at blanks; containers (lists, block quotes) lay out their children behind a prefix.
#include "tools/md2hls/layout.h"

#include <algorithm>

namespace md2hls {

namespace {

using Cells = std::vector<Cell>;

// Wrap consumes this cell by starting a new line, and LayoutTable turns it into a blank before it
// measures columns.
constexpr char lineBreakCell = '\n';  // a hard line break inside flattened inline content
constexpr char bulletChar = '\xF9';   // small bullet
constexpr char cutMark = '\xAF';      // >> at the end of a cut code line
constexpr char quoteBar = '\xB3';
constexpr char ruleChar = '\xC4';
// LayoutCode counts stops in converted characters from the start of the code line, without the
// prefix.
constexpr std::size_t tabStop = 4;
// Containers indent their content only while this much of the line is left for it, so that a
// document nested fifty deep still fits the window.
constexpr int minContentWidth = 24;

// Makes one cell per byte, so the text must already be in code page 437; UTF-8 would give several
// cells for one character. The cells belong to no link.
Cells Text(std::string_view cp437, Style style = Style::Plain) {
  Cells cells;
  for (char c : cp437) cells.push_back({c, style, noLink});
  return cells;
}

void Append(Cells& to, const Cells& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Dereferences context.uses, so the caller must set it before any layout. Line and column tell
// where the text starts in the Markdown file.
std::string ToCp437(std::string_view utf8, LayoutContext& context, int line, int column) {
  std::string out;
  AppendCp437(utf8, out, *context.uses, line, column);
  return out;
}

// The stronger of two styles, for text inside several spans.
Style Stronger(Style outer, Style inner) {
  // The order of the Style values is the ranking: code inside strong text becomes Code, while
  // emphasis inside strong text stays Strong. Reordering the enum changes how nested spans are
  // drawn.
  return static_cast<uint8_t>(inner) > static_cast<uint8_t>(outer) ? inner : outer;
}

void AppendAddressLink(const MarkdownNode& node, std::size_t textStart, Cells& cells,
                       LayoutContext& context);

// Inline content as styled characters: soft breaks become blanks, hard ones lineBreakCell.
void Flatten(const MarkdownNode& node, Style style, int link, LayoutContext& context,
             Cells& cells) {
  // Gives each character the link of this call, so a link number handed down the recursion marks
  // all text below the link node.
  auto add = [&](std::string_view cp437, Style s) {
    for (char c : cp437) cells.push_back({c, s, link});
  };
  switch (node.kind) {
    case NodeKind::Text:
      add(ToCp437(node.text, context, node.line, node.column), style);
      return;
    case NodeKind::Code:
      add(ToCp437(node.text, context, node.line, node.column), Stronger(style, Style::Code));
      return;
    case NodeKind::SoftBreak:
      add(" ", style);
      return;
    case NodeKind::LineBreak:
      cells.push_back({lineBreakCell, style, link});
      return;
    case NodeKind::HtmlInline:
      // The flag lives in the context, so the warning is repeated only if the caller starts with a
      // fresh context or clears it.
      if (!context.inlineHtmlWarned) {
        context.inlineHtmlWarned = true;
        context.warnings.push_back(
            {node.line, node.column, "inline HTML is left out (here and further on)", "html"});
      }
      return;
    case NodeKind::Image:
      add("[image: ", style);
      for (const MarkdownNode& child : node.children) Flatten(child, style, link, context, cells);
      add("]", style);
      return;
    case NodeKind::Link: {
      std::string target;
      // A cell holds just one link number, so a link nested in another one gets no number of its
      // own. It goes the address way below, and its text keeps the outer number.
      if (link == noLink && context.internalTarget && !node.url.empty() &&
          context.internalTarget(node.url, target)) {
        // The number is the index its target is about to take, so the push has to follow before
        // anything else can add to targets.
        const int id = static_cast<int>(context.targets.size());
        context.targets.push_back(target);
        for (const MarkdownNode& child : node.children) Flatten(child, style, id, context, cells);
        return;
      }
      // Marks where the link's text begins in cells, which may already hold earlier text;
      // AppendAddressLink reads the text back from here.
      const std::size_t start = cells.size();
      for (const MarkdownNode& child : node.children) Flatten(child, style, link, context, cells);
      AppendAddressLink(node, start, cells, context);
      return;
    }
    default:
      break;
  }
  // Reached by the span kinds and by kinds without a case above. The latter pass the style on
  // unchanged to their children.
  Style inner = style;
  if (node.kind == NodeKind::Emphasis) inner = Stronger(style, Style::Emphasis);
  if (node.kind == NodeKind::Strong) inner = Stronger(style, Style::Strong);
  if (node.kind == NodeKind::Strikethrough) inner = Stronger(style, Style::Strike);
  for (const MarkdownNode& child : node.children) Flatten(child, inner, link, context, cells);
}

// After the text of a link that leads out of the run: "[n]", its number in the section's list
// of addresses, unless the text is the address itself (an autolink).
void AppendAddressLink(const MarkdownNode& node, std::size_t textStart, Cells& cells,
                       LayoutContext& context) {
  if (node.url.empty()) return;
  // An anchor is no use in the list of addresses, so the link text stays as it is, without a
  // number, and a warning tells the user.
  if (node.url.starts_with('#')) {
    context.warnings.push_back({node.line, node.column,
                                "no heading has the anchor " +
                                    ToCp437(node.url, context, node.line, node.column) +
                                    ": the link is text",
                                "link"});
    return;
  }
  std::string text;
  for (std::size_t i = textStart; i < cells.size(); ++i) text.push_back(cells[i].ch);
  const std::string url = ToCp437(node.url, context, node.line, node.column);
  // Both sides are in code page 437 here, so they compare byte by byte. The second test covers
  // mail autolinks, whose url has a "mailto:" that the visible text lacks.
  if (text == url || "mailto:" + text == url) return;
  // An address used twice keeps its first number: with two addresses known, a new one is shown as
  // [3], and a later link to it shows [3] again. LayoutAddresses counts the same way, so the
  // vector must not be reordered in between.
  std::size_t number = 0;
  while (number < context.addresses.size() && context.addresses[number] != url) ++number;
  if (number == context.addresses.size()) context.addresses.push_back(url);
  const std::string mark = "[" + std::to_string(number + 1) + "]";
  // Takes over the link of the text before it, so that inside an outer link the mark does not
  // interrupt the link. Without any text the mark belongs to no link.
  const int link = textStart < cells.size() ? cells[textStart].link : noLink;
  for (char c : mark) cells.push_back({c, Style::Plain, link});
}

// Decides how far LinkManReferences reads back from "(": the first character not listed here ends
// the name.
bool NameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || c == '+' || c == ':';
}

// In a manual page: "name(N)" references to pages of the same run become links to them.
void LinkManReferences(Cells& cells, LayoutContext& context) {
  // Works on cells and not on nodes, because a reference often spans several spans, such as a
  // strong name followed by a plain "(3)". Characters and links count here, styles do not.
  if (!context.man || !context.manTarget) return;
  // Starts at 1 because a name needs a character before the parenthesis, and stops while a digit
  // and ")" can still follow.
  for (std::size_t open = 1; open + 2 < cells.size(); ++open) {
    if (cells[open].ch != '(' || cells[open + 1].ch < '0' || cells[open + 1].ch > '9') continue;
    // Looks for ")" at most six cells after "(", which allows a section of five characters:
    // "(3perl)" is accepted, "(3posix)" is not.
    std::size_t close = open + 1;
    while (close < cells.size() && close < open + 6 && cells[close].ch != ')') ++close;
    if (close >= cells.size() || cells[close].ch != ')') continue;
    std::size_t start = open;
    while (start > 0 && NameCharacter(cells[start - 1].ch)) --start;
    if (start == open) continue;
    std::string name, section, target;
    for (std::size_t i = start; i < open; ++i) name.push_back(cells[i].ch);
    for (std::size_t i = open + 1; i < close; ++i) section.push_back(cells[i].ch);
    // One cell that is already linked, from the name to the closing parenthesis, rules the
    // reference out, so existing links are not split or overwritten.
    bool linked = false;
    for (std::size_t i = start; i <= close; ++i) linked = linked || cells[i].link != noLink;
    if (linked || !context.manTarget(name, section, target)) continue;
    const int id = static_cast<int>(context.targets.size());
    context.targets.push_back(target);
    for (std::size_t i = start; i <= close; ++i) cells[i].link = id;
    // Goes on behind the closing parenthesis; the loop's own step moves past it.
    open = close;
  }
}

// The flattened inline content of a block.
Cells InlineCells(const MarkdownNode& node, LayoutContext& context, Style style = Style::Plain) {
  Cells cells;
  for (const MarkdownNode& child : node.children) Flatten(child, style, noLink, context, cells);
  // Has to run after all children are flattened, since a name and its section may come from
  // different nodes.
  LinkManReferences(cells, context);
  return cells;
}

// One cell is one column of the window, so prefixes, marks and text can all be measured by their
// count.
int Width(const Cells& cells) {
  return static_cast<int>(cells.size());
}

// Wraps cells into lines of at most width characters: the first behind first, the others behind
// rest. A word longer than a line is cut where the line ends.
void Wrap(const Cells& cells, int width, const Cells& first, const Cells& rest, Style fill,
          std::vector<Line>& lines) {
  // Lets the end of the function see whether this call added a line. Empty content still gives one
  // line with the prefix, while content ending in a hard break gets no extra line.
  const std::size_t before = lines.size();
  Line line{first, fill};
  bool empty = true;  // nothing but the prefix on the line yet
  auto breakLine = [&]() {
    lines.push_back(std::move(line));
    line = Line{rest, fill};
    empty = true;
  };
  std::size_t i = 0;
  // A run of blanks shrinks to its first one, which keeps its style and link, so a link of two
  // words stays joined when both fit on one line.
  Cell blank{' ', Style::Plain, noLink};  // the first blank before the next word, as written
  bool blankSeen = false;
  while (i < cells.size()) {
    // Blanks on either side of a hard break are dropped. Two breaks in a row give a line with
    // nothing but the prefix.
    if (cells[i].ch == lineBreakCell) {
      breakLine();
      blankSeen = false;
      ++i;
      continue;
    }
    if (cells[i].ch == ' ') {
      if (!blankSeen) blank = cells[i];
      blankSeen = true;
      ++i;
      continue;
    }
    if (!blankSeen) blank = {' ', Style::Plain, noLink};
    blankSeen = false;
    std::size_t end = i;
    while (end < cells.size() && cells[end].ch != ' ' && cells[end].ch != lineBreakCell) ++end;
    // The blank before the word counts too. With width 10 and "hello" on the line, room is 5: a
    // word of 4 still fits, a word of 5 starts the next line and its blank is dropped.
    const int length = static_cast<int>(end - i);
    const int room = width - Width(line.cells);
    if (!empty && length + 1 <= room) {
      line.cells.push_back(blank);
    } else if (!empty) {
      breakLine();
    }
    // A word wider than a whole line is cut into pieces.
    while (i < end) {
      // At least one character is taken even when the prefix fills the width; otherwise the loop
      // would not advance. With width 10 and no prefix, a word of 25 is cut into 10, 10 and 5.
      const int space = std::max(1, width - Width(line.cells));
      const std::size_t take = std::min<std::size_t>(end - i, static_cast<std::size_t>(space));
      line.cells.insert(line.cells.end(), cells.begin() + static_cast<std::ptrdiff_t>(i),
                        cells.begin() + static_cast<std::ptrdiff_t>(i + take));
      empty = false;
      i += take;
      // Breaks only while part of the word is left, so a word that exactly fills the line does not
      // leave an empty one behind it.
      if (i < end) breakLine();
    }
  }
  if (!empty || lines.size() == before) lines.push_back(std::move(line));
}

void LayoutBlock(const MarkdownNode& node, const Cells& first, const Cells& rest,
                 LayoutContext& context, std::vector<Line>& lines);

// The two overloads let LayoutChildren run over a node's own children as well as over the pointers
// that LayoutBlocks receives.
const MarkdownNode& Node(const MarkdownNode& node) {
  return node;
}
const MarkdownNode& Node(const MarkdownNode* node) {
  return *node;
}

// The lines of blocks (nodes or pointers to them), separated by a blank line (the prefix
// alone).
template <typename Blocks>
void LayoutChildren(const Blocks& blocks, const Cells& first, const Cells& rest, bool loose,
                    LayoutContext& context, std::vector<Line>& lines) {
  // Stays true until a block has produced a line. A dropped HTML block at the start therefore does
  // not use up the first prefix, which may carry a list marker.
  bool firstBlock = true;
  for (const auto& entry : blocks) {
    const MarkdownNode& block = Node(entry);
    const std::size_t before = lines.size();
    if (!firstBlock && loose) {
      // Indentation is trimmed from the separating line, but the bar of a block quote stays, so
      // the quote looks unbroken.
      Cells blank = rest;
      while (!blank.empty() && blank.back().ch == ' ') blank.pop_back();
      lines.push_back({blank, Style::Plain});
    }
    LayoutBlock(block, firstBlock ? first : rest, rest, context, lines);
    if (lines.size() > before) firstBlock = false;
    // The test of the kind is essential: a first block of a single line also arrives here with
    // before + 1 lines and firstBlock already false, and its text must not be popped.
    if (lines.size() == before + 1 && !firstBlock && loose && block.kind == NodeKind::HtmlBlock) {
      lines.pop_back();  // a dropped block leaves no blank line behind
    }
  }
  // Nothing was laid out, so the prefix gets a line of its own; an empty list item still shows its
  // marker. At the top level the prefix is empty and no line is added.
  if (firstBlock && !first.empty()) lines.push_back({first, Style::Plain});
}

void LayoutCode(const MarkdownNode& node, const Cells& first, const Cells& rest,
                LayoutContext& context, std::vector<Line>& lines) {
  std::string_view text = node.text;
  // The last newline ends a line and does not begin another, so without this step each such block
  // would end in an empty line. An empty block still gives one line.
  if (text.ends_with('\n')) text.remove_suffix(1);
  // The node's line is that of the opening fence, and the code starts on the line after it.
  int lineNumber = node.line + (node.fenced ? 1 : 0);
  bool firstLine = true;
  while (true) {
    const std::size_t end = text.find('\n');
    const std::string_view sourceLine = text.substr(0, end);
    Line line{firstLine ? first : rest, Style::CodeBlock};
    // Tabs are expanded to the stops of the line as written.
    std::string expanded;
    std::string_view remaining = sourceLine;
    while (true) {
      const std::size_t tab = remaining.find('\t');
      // Converts before counting, so that tab stops fall on displayed characters and not on UTF-8
      // bytes. The column passed on is the byte position of this piece in the line as written.
      expanded += ToCp437(remaining.substr(0, tab), context, lineNumber,
                          static_cast<int>(sourceLine.size() - remaining.size()) + 1);
      if (tab == std::string_view::npos) break;
      // A tab gives at least one blank: after "ab" it fills up to 4 characters, after "abcd" up to
      // 8.
      do {
        expanded.push_back(' ');
      } while (expanded.size() % tabStop != 0);
      remaining.remove_prefix(tab + 1);
    }
    const int room = context.width - Width(line.cells);
    if (static_cast<int>(expanded.size()) > room) {
      context.warnings.push_back({lineNumber, room + 1,
                                  "code line of " + std::to_string(expanded.size()) +
                                      " characters is cut to " + std::to_string(room) +
                                      " to fit the window",
                                  "code-cut"});
      // Leaves the last column to the mark: with a room of 78, a line of 90 characters keeps 77
      // and ends in the mark. With no room at all only the mark remains.
      expanded.resize(static_cast<std::size_t>(std::max(0, room - 1)));
      expanded.push_back(cutMark);
    }
    Append(line.cells, Text(expanded, Style::CodeBlock));
    lines.push_back(std::move(line));
    firstLine = false;
    ++lineNumber;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

void LayoutList(const MarkdownNode& node, const Cells& first, const Cells& rest,
                LayoutContext& context, std::vector<Line>& lines) {
  const int count = static_cast<int>(node.children.size());
  // The widest number sets the marker width for the whole list, so the text of all items starts in
  // the same column. The maximum covers a list without children, where last is below start.
  const int last = node.start + count - 1;
  const std::size_t numberWidth = std::to_string(std::max(last, node.start)).size();
  int number = node.start;
  bool firstItem = true;
  for (const MarkdownNode& item : node.children) {
    if (item.kind != NodeKind::Item) {  // a block folded into the list at the depth limit
      LayoutBlock(item, firstItem ? first : rest, rest, context, lines);
      firstItem = false;
      continue;
    }
    if (!firstItem && !node.tight) {
      Cells blank = rest;
      while (!blank.empty() && blank.back().ch == ' ') blank.pop_back();
      lines.push_back({blank, Style::Plain});
    }
    std::string marker;
    if (node.ordered) {
      marker = std::to_string(number++) + node.delimiter;
      // Aligns numbers to the right. For three items starting at 9 the last is 11 and numberWidth
      // 2, so "9." gets one blank in front and "10." none. No number exceeds last, so the count
      // cannot go below zero.
      marker.insert(0, numberWidth + 1 - marker.size(), ' ');
    } else {
      marker = std::string(1, bulletChar);
    }
    marker.push_back(' ');
    // The box is part of the marker, so wrapped lines of the item are indented to the text behind
    // it.
    if (item.task) marker += item.checked ? "[x] " : "[ ] ";
    Cells itemFirst = firstItem ? first : rest;
    Append(itemFirst, Text(marker));
    Cells itemRest = rest;
    // With a width of 78 the indentation may reach column 54. Beyond that the item's lines keep
    // the prefix of the list itself, however deep the nesting goes.
    if (Width(itemRest) + static_cast<int>(marker.size()) <= context.width - minContentWidth) {
      Append(itemRest, Text(std::string(marker.size(), ' ')));
    } else {
      // Too deep to indent: the marker on a line of its own, the item below it.
      lines.push_back({itemFirst, Style::Plain});
      itemFirst = rest;
    }
    LayoutChildren(item.children, itemFirst, itemRest, !node.tight, context, lines);
    firstItem = false;
  }
}

// A table that does not fit even with one character per column: each row as a paragraph.
void LayoutTableAsText(const std::vector<std::vector<Cells>>& rows, const Cells& first,
                       const Cells& rest, LayoutContext& context, std::vector<Line>& lines) {
  bool firstRow = true;
  for (const std::vector<Cells>& row : rows) {
    Cells joined;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c > 0) Append(joined, Text(" | "));
      Append(joined, row[c]);
    }
    // Each row starts a new line but there is no blank line between rows. An empty row still takes
    // a line, because Wrap adds at least one.
    Wrap(joined, context.width, firstRow ? first : rest, rest, Style::Plain, lines);
    firstRow = false;
  }
}

// Column widths that fit room: each column its natural width while the columns share the room
// fairly, the narrowest first.
std::vector<int> ColumnWidths(const std::vector<int>& natural, int room) {
  // Sorts indexes and leaves natural alone, since the widths must be returned in column order.
  std::vector<std::size_t> order(natural.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return natural[a] < natural[b]; });
  std::vector<int> widths(natural.size(), 1);
  int left = room;
  for (std::size_t k = 0; k < order.size(); ++k) {
    // What a narrow column does not need goes to the wider ones after it. Natural widths 5, 30 and
    // 50 in a room of 60 become 5, then 55 / 2 = 27, then the remaining 28. As long as room is at
    // least the number of columns, the sum does not exceed it.
    const int share = left / static_cast<int>(order.size() - k);
    const int width = std::max(1, std::min(natural[order[k]], share));
    widths[order[k]] = width;
    left -= width;
  }
  return widths;
}

// Draws a horizontal border. The two extra characters per column stand over the blanks that
// LayoutTable puts on both sides of the text, so both places must change together.
Cells Frame(const std::vector<int>& widths, char leftChar, char middle, char cross, char right) {
  Cells cells;
  cells.push_back({leftChar, Style::Plain, noLink});
  for (std::size_t c = 0; c < widths.size(); ++c) {
    if (c > 0) cells.push_back({cross, Style::Plain, noLink});
    for (int k = 0; k < widths[c] + 2; ++k) cells.push_back({middle, Style::Plain, noLink});
  }
  cells.push_back({right, Style::Plain, noLink});
  return cells;
}

void LayoutTable(const MarkdownNode& node, const Cells& first, const Cells& rest,
                 LayoutContext& context, std::vector<Line>& lines) {
  // The alignments define the number of columns. Cells beyond it are dropped, and missing ones
  // stay empty, so that later loops can index each row by column.
  const std::size_t columns = std::max<std::size_t>(1, node.aligns.size());
  std::vector<std::vector<Cells>> rows;
  std::vector<bool> header;
  for (const MarkdownNode& row : node.children) {
    std::vector<Cells> cells(columns);
    for (std::size_t c = 0; c < row.children.size() && c < columns; ++c) {
      cells[c] = InlineCells(row.children[c], context);
      for (Cell& cell : cells[c]) {
        if (cell.ch == lineBreakCell) cell.ch = ' ';
      }
    }
    rows.push_back(std::move(cells));
    header.push_back(row.header);
  }
  // The frame costs three characters per column, a bar and two blanks, plus the closing bar: 10
  // for three columns, which leaves 68 of 78. Less than one character per column cannot be drawn
  // as a table.
  const int room = context.width - Width(rest) - static_cast<int>(3 * columns + 1);
  if (room < static_cast<int>(columns)) {
    LayoutTableAsText(rows, first, rest, context, lines);
    return;
  }
  std::vector<int> natural(columns, 1);
  for (const std::vector<Cells>& row : rows) {
    for (std::size_t c = 0; c < columns; ++c) {
      natural[c] = std::max(natural[c], Width(row[c]));
    }
  }
  const std::vector<int> widths = ColumnWidths(natural, room);
  auto frameLine = [&](const Cells& prefix, const Cells& frame) {
    Line line{prefix, Style::Plain};
    Append(line.cells, frame);
    lines.push_back(std::move(line));
  };
  // Only the top border stands behind first; all further lines of the table stand behind rest,
  // whose width was used for room.
  frameLine(first, Frame(widths, '\xDA', '\xC4', '\xC2', '\xBF'));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::vector<std::vector<Line>> wrapped(columns);
    std::size_t height = 1;
    for (std::size_t c = 0; c < columns; ++c) {
      // The column's width is the wrap width and there is no prefix, so no piece is wider than the
      // column and the padding below cannot be negative.
      Wrap(rows[r][c], widths[c], {}, {}, Style::Plain, wrapped[c]);
      height = std::max(height, wrapped[c].size());
    }
    for (std::size_t k = 0; k < height; ++k) {
      Line line{rest, Style::Plain};
      line.cells.push_back({'\xB3', Style::Plain, noLink});
      for (std::size_t c = 0; c < columns; ++c) {
        // A cell with fewer lines than the tallest one in the row is filled up with blanks, which
        // keeps the bars in line.
        Cells text = k < wrapped[c].size() ? wrapped[c][k].cells : Cells{};
        const int pad = widths[c] - Width(text);
        const CellAlign align = c < node.aligns.size() ? node.aligns[c] : CellAlign::Left;
        // An odd rest goes behind centred text: a pad of 5 gives 2 blanks before and 3 after. The
        // + 1 on each side is the fixed margin counted in room.
        const int before = align == CellAlign::Right    ? pad
                           : align == CellAlign::Center ? pad / 2
                                                        : 0;
        Append(line.cells, Text(std::string(static_cast<std::size_t>(before) + 1, ' ')));
        Append(line.cells, text);
        Append(line.cells, Text(std::string(static_cast<std::size_t>(pad - before) + 1, ' ')));
        line.cells.push_back({'\xB3', Style::Plain, noLink});
      }
      lines.push_back(std::move(line));
    }
    // A header without rows below it goes straight to the bottom border, so two borders do not
    // meet.
    if (header[r] && r + 1 < rows.size()) {
      frameLine(rest, Frame(widths, '\xC6', '\xCD', '\xD8', '\xB5'));
    }
  }
  frameLine(rest, Frame(widths, '\xC0', '\xC4', '\xC1', '\xD9'));
}

void LayoutBlock(const MarkdownNode& node, const Cells& first, const Cells& rest,
                 LayoutContext& context, std::vector<Line>& lines) {
  switch (node.kind) {
    case NodeKind::Paragraph:
      Wrap(InlineCells(node, context), context.width, first, rest, Style::Plain, lines);
      return;
    case NodeKind::Heading:  // a heading inside a container: a paragraph in strong text
      Wrap(InlineCells(node, context, Style::Strong), context.width, first, rest, Style::Plain,
           lines);
      return;
    case NodeKind::CodeBlock:
      LayoutCode(node, first, rest, context, lines);
      return;
    case NodeKind::HtmlBlock:
      // Adds no line; LayoutChildren notices this and takes back the blank line it put before the
      // block.
      context.warnings.push_back({node.line, node.column, "an HTML block is left out", "html"});
      return;
    case NodeKind::ThematicBreak: {
      Line line{first, Style::Plain};
      Append(line.cells,
             Text(std::string(static_cast<std::size_t>(std::max(1, context.width - Width(first))),
                              ruleChar)));
      lines.push_back(std::move(line));
      return;
    }
    case NodeKind::BlockQuote: {
      Cells quoteFirst = first, quoteRest = rest;
      const Cells bar = {{quoteBar, Style::Bar, noLink}, {' ', Style::Bar, noLink}};
      // Too deep in the window the bar is left out and the quote continues behind its container's
      // prefix, by the same limit as for list items.
      if (Width(rest) + Width(bar) <= context.width - minContentWidth) {
        Append(quoteFirst, bar);
        Append(quoteRest, bar);
      }
      LayoutChildren(node.children, quoteFirst, quoteRest, true, context, lines);
      return;
    }
    case NodeKind::List:
      LayoutList(node, first, rest, context, lines);
      return;
    case NodeKind::Table:
      LayoutTable(node, first, rest, context, lines);
      return;
    case NodeKind::Text:
    case NodeKind::Code:
    case NodeKind::Emphasis:
    case NodeKind::Strong:
    case NodeKind::Strikethrough:
    case NodeKind::Link:
    case NodeKind::Image: {
      // InlineCells flattens only the children of its node. The wrapper makes this node a child,
      // so its own style, link or text is kept.
      MarkdownNode wrapper;
      wrapper.children.push_back(node);
      Wrap(InlineCells(wrapper, context), context.width, first, rest, Style::Plain, lines);
      return;
    }
    default:
      // A kind without a layout of its own adds nothing to the prefix, and its children appear as
      // if they stood in its place.
      LayoutChildren(node.children, first, rest, true, context, lines);
      return;
  }
}

// Addresses, inline HTML and the "[image: ]" frame of Flatten do not appear here; a soft or hard
// break counts as one blank.
void AppendPlain(const MarkdownNode& node, std::string& out) {
  if (node.kind == NodeKind::Text || node.kind == NodeKind::Code) out += node.text;
  if (node.kind == NodeKind::SoftBreak || node.kind == NodeKind::LineBreak) out += ' ';
  for (const MarkdownNode& child : node.children) AppendPlain(child, out);
}

}  // namespace

void LayoutBlocks(const std::vector<const MarkdownNode*>& blocks, LayoutContext& context,
                  std::vector<Line>& lines) {
  LayoutChildren(blocks, {}, {}, true, context, lines);
}

void LayoutHeading(const MarkdownNode& heading, LayoutContext& context, std::vector<Line>& lines) {
  Cells cells = InlineCells(heading, context, Style::Heading);
  for (Cell& cell : cells) {
    // The spans already come out as Heading, the strongest style inline content can have. What
    // changes here is the "[n]" that AppendAddressLink adds as Plain; cells inside a link are left
    // alone.
    if (cell.link == noLink) cell.style = Style::Heading;
  }
  Wrap(cells, context.width, {}, {}, Style::Heading, lines);
}

void LayoutAddresses(LayoutContext& context, std::vector<Line>& lines) {
  // Call it after the section's headings and blocks, as they collect the addresses. The list is
  // not cleared here, so a context reused for another section would show it again.
  if (context.addresses.empty()) return;
  lines.push_back({});
  for (std::size_t i = 0; i < context.addresses.size(); ++i) {
    const std::string number = "[" + std::to_string(i + 1) + "] ";
    // An address is one word however long: it is broken where the line ends.
    Wrap(Text(context.addresses[i]), context.width, Text(number),
         Text(std::string(number.size(), ' ')), Style::Plain, lines);
  }
}

std::string PlainUtf8(const MarkdownNode& node) {
  std::string out;
  AppendPlain(node, out);
  return out;
}

std::string PlainText(const MarkdownNode& node, CharacterUses& uses) {
  std::string out;
  // Converts the collected text in one go, so characters are recorded relative to the start of
  // this node and not to the child they came from.
  AppendCp437(PlainUtf8(node), out, uses, node.line, node.column);
  return out;
}

}  // namespace md2hls
