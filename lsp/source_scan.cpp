// Line-by-line reading of help sources for the editor features that need no compile.
#include "lsp/source_scan.h"

#include <algorithm>

#include "compiler/language.h"

namespace lsp {

// Reads help sources one line at a time and turns each into byte ranges that the editor features
// share. ScanLine cuts the line to the scanned length and hands it to the directive scanner or the
// text scanner, which append pieces to one vector; ReaderText rebuilds the visible text from those
// pieces. Completion looks at the raw text before the cursor instead, and folding relies on the
// compiler's classification of lines. No state is kept between calls. In the colour table an
// entry's index is its colour number, so the order of the rows matters.
const std::array<PcColour, pcColourCount> pcColours = {{
    {"black", 0x00, 0x00, 0x00},
    {"blue", 0x00, 0x00, 0xAA},
    {"green", 0x00, 0xAA, 0x00},
    {"cyan", 0x00, 0xAA, 0xAA},
    {"red", 0xAA, 0x00, 0x00},
    {"magenta", 0xAA, 0x00, 0xAA},
    {"brown", 0xAA, 0x55, 0x00},
    {"light gray", 0xAA, 0xAA, 0xAA},
    {"dark gray", 0x55, 0x55, 0x55},
    {"light blue", 0x55, 0x55, 0xFF},
    {"light green", 0x55, 0xFF, 0x55},
    {"light cyan", 0x55, 0xFF, 0xFF},
    {"light red", 0xFF, 0x55, 0x55},
    {"light magenta", 0xFF, 0x55, 0xFF},
    {"yellow", 0xFF, 0xFF, 0x55},
    {"white", 0xFF, 0xFF, 0xFF},
}};

namespace {

bool IsNameChar(char c) {
  // Completion uses this to decide whether a link target is still a plain name: a comma or a space
  // after "~(" ends the offer of categories.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

uint32_t U32(std::size_t value) {
  // Clamps instead of wrapping, so an offset too large for 32 bits becomes the largest column
  // rather than a small, wrong one.
  return static_cast<uint32_t>(std::min<std::size_t>(value, UINT32_MAX));
}

// A run of digits at line[at]: its value (saturated) and where it ends.
std::size_t DigitRun(std::string_view line, std::size_t at, int64_t& value) {
  value = 0;
  while (at < line.size() && IsDigit(line[at])) {
    // The cap keeps the next multiplication by 10 far from overflow, while the loop still consumes
    // the remaining digits, so the returned end is right for a number of any length.
    value = std::min<int64_t>(value * 10 + (line[at] - '0'), int64_t{1} << 40);
    ++at;
  }
  return at;
}

// A !COLORS word: optionally signed decimal, or "$" and hex digits; 0 for anything else.
int64_t WordValue(std::string_view word) {
  int64_t value = 0;
  bool negative = false;
  std::size_t at = 0;
  // Hex words take no sign: in "$-1" the minus is no digit and the result is 0. "$1E" gives 1 * 16
  // + 14 = 30, and "$" alone gives 0.
  if (!word.empty() && word[0] == '$') {
    for (at = 1; at < word.size(); ++at) {
      const char c = word[at];
      int digit = -1;
      if (IsDigit(c)) digit = c - '0';
      if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      if (digit < 0) return 0;
      value = std::min<int64_t>(value * 16 + digit, int64_t{1} << 40);
    }
    return value;
  }
  if (!word.empty() && (word[0] == '-' || word[0] == '+')) negative = word[0] == '-', at = 1;
  // An empty word and a lone sign both end up here, with no digit left to read.
  if (at == word.size()) return 0;
  for (; at < word.size(); ++at) {
    if (!IsDigit(word[at])) return 0;
    value = std::min<int64_t>(value * 10 + (word[at] - '0'), int64_t{1} << 40);
  }
  return negative ? -value : value;
}

// "!!(" name ")" uses in line from `from` on.
void ScanMemoryUses(std::string_view line, std::size_t from, std::vector<LinePiece>& pieces) {
  for (std::size_t at = line.find("!!(", from); at != std::string_view::npos;
       at = line.find("!!(", at + 3)) {
    const std::size_t close = line.find(')', at + 3);
    // Without a closing parenthesis after this point no later use can be complete either, so the
    // search ends.
    if (close == std::string_view::npos) return;
    pieces.push_back({PieceKind::MemoryUse, U32(at), U32(close + 1)});
    // The loop header adds 3 again, so the next search begins right after the closing parenthesis.
    at = close + 1 - 3;
  }
}

// The word of a "!IF " or "!DEFINE " line after the keyword.
void ScanDefineName(std::string_view line, std::size_t from, std::vector<LinePiece>& pieces) {
  while (from < line.size() && line[from] == ' ') ++from;
  std::size_t end = from;
  while (end < line.size() && line[end] != ' ') ++end;
  if (end > from) pieces.push_back({PieceKind::DefineName, U32(from), U32(end)});
}

void ScanDirectiveLine(std::string_view line, std::vector<LinePiece>& pieces) {
  const std::string caps = compiler::Capitals(line);
  // Keywords are matched in capitals, but the columns and the values come from the line as
  // written.
  if (caps.starts_with("!!")) {
    pieces.push_back({PieceKind::Directive, 0, 2});
    // The name lies between "!!" and the first "=", without the spaces around it. A line without
    // "=" keeps only its "!!" piece.
    const std::size_t equals = line.find('=');
    if (equals != std::string_view::npos) {
      std::size_t from = 2, to = equals;
      while (from < to && line[from] == ' ') ++from;
      while (to > from && line[to - 1] == ' ') --to;
      if (to > from) pieces.push_back({PieceKind::MemoryName, U32(from), U32(to)});
      ScanMemoryUses(line, equals + 1, pieces);
    }
    return;
  }
  if (caps.starts_with("!.") || caps.starts_with("!REM")) {
    pieces.push_back({PieceKind::Comment, 0, U32(line.size())});
    return;
  }
  for (const std::string_view keyword : compiler::DirectiveKeywords()) {
    // The first keyword that matches decides, since the loop returns after it. A keyword listed
    // with a trailing space needs that space in the line, so "!IFX" does not match "!IF ".
    if (!caps.starts_with(keyword)) continue;
    std::string_view shown = keyword;
    while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
    pieces.push_back({PieceKind::Directive, 0, U32(shown.size())});
    if (keyword == "!IF " || keyword == "!DEFINE ") {
      ScanDefineName(line, keyword.size(), pieces);
    } else if (shown == "!COLORS") {
      std::size_t at = shown.size();
      // At most eight words are read, with slots 2 to 9. In "!COLORS 30 $1F" the value 30 covers
      // columns 8 to 10 in slot 2, and 31 covers 11 to 14 in slot 3. A malformed word still takes
      // its slot, with value 0.
      for (int k = 0; k < 8; ++k) {
        while (at < line.size() && line[at] == ' ') ++at;
        if (at >= line.size()) break;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ') ++end;
        pieces.push_back({PieceKind::ColourValue, U32(at), U32(end),
                          WordValue(line.substr(at, end - at)), 2 + k});
        at = end;
      }
    } else if (shown == "!CATEGORY" || shown == "!PAGE") {
      ScanMemoryUses(line, shown.size(), pieces);
    }
    return;
  }
}

// "~C(" digits ["," digits] ")": the pieces, and where the change ends.
std::size_t ScanColourChange(std::string_view line, std::size_t at,
                             std::vector<LinePiece>& pieces) {
  // The change is pushed before its values, with a provisional end that is filled in below. Its
  // index is kept rather than a reference, because pushing the values may move the vector's
  // elements.
  const std::size_t changeAt = pieces.size();
  pieces.push_back({PieceKind::ColourChange, U32(at), U32(at + 2)});
  std::size_t end = at + 2;
  if (end < line.size() && line[end] == '(') {
    ++end;
    // For "~C(14,7)" this gives 14 at columns 3 to 5 in slot 0 and 7 at 6 to 7 in slot 1, and the
    // change itself ends at 8. The loop stops at the first missing number, so "~C(,7)" yields no
    // value.
    for (int slot = 0; slot < 2; ++slot) {
      int64_t value = 0;
      const std::size_t digitsEnd = DigitRun(line, end, value);
      if (digitsEnd == end) break;
      pieces.push_back({PieceKind::ColourValue, U32(end), U32(digitsEnd), value, slot});
      end = digitsEnd;
      if (slot == 0 && end < line.size() && line[end] == ',') {
        ++end;
      } else {
        break;
      }
    }
    if (end < line.size() && line[end] == ')') ++end;
  }
  // Without the closing parenthesis the change ends after the last character accepted, and the
  // scan goes on from there as ordinary text.
  pieces[changeAt].endColumn = U32(end);
  return end;
}

// The hidden argument of a link to SPECIAL 246..249: "[" right after ")" up to the next "]".
void ScanHiddenArgument(std::string_view line, std::size_t linkAt, std::size_t close,
                        std::vector<LinePiece>& pieces) {
  const std::string target = compiler::Capitals(line.substr(linkAt + 2, close - linkAt - 2));
  if (!target.starts_with("SPECIAL,")) return;
  int64_t code = 0;
  // 8 is the length of "SPECIAL,"; a run that ends where it began has no digits. DigitRun has to
  // come first in the condition, because it fills the code that the range tests read.
  if (DigitRun(target, 8, code) == 8 || code < 246 || code > 249) return;
  if (close + 1 >= line.size() || line[close + 1] != '[') return;
  const std::size_t end = line.find(']', close + 2);
  if (end == std::string_view::npos) return;
  // In "~(SPECIAL,247)[abc]" the link closes at column 13, and the argument covers 14 to 19,
  // brackets included.
  pieces.push_back({PieceKind::HiddenArgument, U32(close + 1), U32(end + 1)});
}

void ScanTextLine(std::string_view line, std::vector<LinePiece>& pieces) {
  // Tells a closing "~" from an opening one. Inside a link the next "~" closes it even if "("
  // follows, while a colour change leaves the link open, which is why it is tested first.
  bool inLink = false;
  std::size_t at = 0;
  while (at < line.size()) {
    if (line.substr(at, 3) == "!!(") {
      const std::size_t close = line.find(')', at + 3);
      // An unclosed memory use ends the scan of the whole line: what follows it yields no pieces.
      if (close == std::string_view::npos) break;
      pieces.push_back({PieceKind::MemoryUse, U32(at), U32(close + 1)});
      at = close + 1;
      continue;
    }
    if (line[at] != '~') {
      ++at;
      continue;
    }
    const char next = at + 1 < line.size() ? line[at + 1] : '\0';
    if (next == 'C' || next == 'c') {
      at = ScanColourChange(line, at, pieces);
    } else if (inLink) {
      pieces.push_back({PieceKind::LinkEnd, U32(at), U32(at + 1)});
      inLink = false;
      ++at;
    } else if (next == '(') {
      const std::size_t close = line.find(')', at + 2);
      // A link still being typed, without its ")", reaches to the end of the line.
      const std::size_t end = close == std::string_view::npos ? line.size() : close + 1;
      pieces.push_back({PieceKind::Link, U32(at), U32(end)});
      if (close != std::string_view::npos) ScanHiddenArgument(line, at, close, pieces);
      // The last piece is the hidden argument if there was one, otherwise the link. Going on from
      // its end keeps the argument's text from being scanned for pieces of its own.
      at = pieces.back().endColumn;
      inLink = true;
    } else {
      ++at;
    }
  }
}

}  // namespace

std::vector<LinePiece> ScanLine(std::string_view line) {
  line = line.substr(0, maxScannedBytes);
  std::vector<LinePiece> pieces;
  if (line.starts_with("!")) {
    ScanDirectiveLine(line, pieces);
  } else {
    ScanTextLine(line, pieces);
  }
  // Users of the pieces walk the line from left to right and take differences of unsigned columns,
  // so ascending order is part of the contract.
  std::stable_sort(pieces.begin(), pieces.end(),
                   [](const LinePiece& a, const LinePiece& b) { return a.column < b.column; });
  return pieces;
}

CompletionContext CompletionAt(std::string_view line, uint32_t column) {
  const std::string_view before = line.substr(0, std::min<std::size_t>(column, line.size()));
  // Applies only until the first space, while the keyword itself is being typed. "!!" is left out
  // because it starts a text memory definition.
  if (before.starts_with("!") && !before.starts_with("!!") &&
      before.find(' ') == std::string_view::npos) {
    return {CompletionKind::Directive, 1};
  }
  const std::string caps = compiler::Capitals(before);
  if (caps.starts_with("!IF ")) {
    std::size_t from = 4;
    while (from < before.size() && before[from] == ' ') ++from;
    // A space after the name means that the word is finished, and the later cases get their turn.
    if (before.find(' ', from) == std::string_view::npos) {
      return {CompletionKind::Define, U32(from)};
    }
  }
  // The last "!!(" before the cursor counts, and only while no ")" follows it. It is tested before
  // links, so "~(!!(A" completes a memory name.
  const std::size_t memory = before.rfind("!!(");
  if (memory != std::string_view::npos && before.find(')', memory + 3) == std::string_view::npos) {
    return {CompletionKind::Memory, U32(memory + 3)};
  }
  const std::size_t link = before.rfind("~(");
  if (link != std::string_view::npos && !line.starts_with("!")) {
    const std::string_view name = before.substr(link + 2);
    // An empty name passes as well, so categories are offered right after "~(".
    if (std::all_of(name.begin(), name.end(), IsNameChar)) {
      return {CompletionKind::Category, U32(link + 2)};
    }
  }
  return {};
}

std::vector<FoldingRange> FoldingRanges(const LineText& content) {
  std::vector<FoldingRange> ranges;
  const auto lines = static_cast<uint32_t>(content.lineStarts.size());
  const auto add = [&ranges](uint32_t start, uint32_t end) {
    if (end > start) ranges.push_back({start, end});
  };
  // The start lines of the open category and page; -1 means none is open.
  int64_t category = -1, page = -1;
  std::vector<uint32_t> openIfs;
  for (uint32_t index = 0; index < lines; ++index) {
    const compiler::LineKind kind = compiler::ClassifyLine(LineAt(content, index));
    if (kind == compiler::LineKind::Category || kind == compiler::LineKind::Page) {
      if (page >= 0 && index > 0) add(static_cast<uint32_t>(page), index - 1);
      page = index;
    }
    if (kind == compiler::LineKind::Category) {
      if (category >= 0 && index > 0) add(static_cast<uint32_t>(category), index - 1);
      category = index;
    } else if (kind == compiler::LineKind::If) {
      openIfs.push_back(index);
    } else if (kind == compiler::LineKind::EndIf && !openIfs.empty()) {
      // An !ENDIF pairs with the nearest open !IF. An !IF that stays open gives no range, and a
      // stray !ENDIF is ignored.
      add(openIfs.back(), index);
      openIfs.pop_back();
    }
  }
  // The last line of a text that ends with a line feed is empty: the ranges end before it.
  uint32_t last = lines > 0 ? lines - 1 : 0;
  if (last > 0 && LineAt(content, last).empty()) --last;
  if (page >= 0) add(static_cast<uint32_t>(page), last);
  if (category >= 0) add(static_cast<uint32_t>(category), last);
  std::sort(ranges.begin(), ranges.end(), [](const FoldingRange& a, const FoldingRange& b) {
    // Of two ranges with the same start the longer comes first, so an outer range precedes the
    // inner one.
    return a.startLine != b.startLine ? a.startLine < b.startLine : a.endLine > b.endLine;
  });
  // A category without further pages yields the same range twice, once as page and once as
  // category. Sorting has made the two neighbours, which unique needs.
  ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
  return ranges;
}

std::string DescribeAttribute(int64_t value) {
  if (value < 0 || value > 255) return std::to_string(value) + " is not a colour (0 to 255)";
  const auto v = static_cast<int>(value);
  // Bits 0 to 3 are the foreground, 4 to 6 the background and 7 the blink: 158 is 14 + 16 * 1 +
  // 128, yellow on blue, blinking. The background is therefore one of the first eight colours.
  const int foreground = v & 15, background = (v >> 4) & 7;
  const bool blink = (v & 128) != 0;
  std::string text(pcColours[static_cast<std::size_t>(foreground)].name);
  text += " on ";
  text += pcColours[static_cast<std::size_t>(background)].name;
  if (blink) text += ", blinking";
  text += ", " + std::to_string(v) + " = " + std::to_string(foreground) + " + 16 \u00d7 " +
          std::to_string(background);
  if (blink) text += " + 128";
  return text;
}

int NearestPcColour(double red, double green, double blue) {
  int best = 0;
  double bestDistance = 1e9;
  for (std::size_t i = 0; i < pcColours.size(); ++i) {
    const double dr = red * 255 - pcColours[i].red, dg = green * 255 - pcColours[i].green,
                 db = blue * 255 - pcColours[i].blue;
    const double distance = dr * dr + dg * dg + db * db;
    // The strict comparison lets the lower number win a tie: mid grey, 0.5 in each component, is
    // equally far from 7 and 8 and gives 7.
    if (distance < bestDistance) best = static_cast<int>(i), bestDistance = distance;
  }
  return best;
}

void CollectMemories(const LineText& content, std::map<std::string, std::string>& memories) {
  compiler::TextMemoryTable table;
  // Memories collected earlier are put into free entries, those without a name, so that
  // definitions in this text are read with them in place. One that finds no free entry still stays
  // in the map.
  for (const auto& [name, text] : memories) {
    for (compiler::TextMemory& entry : table.entries) {
      if (!entry.name.empty()) continue;
      entry = {name, text};
      break;
    }
  }
  for (uint32_t index = 0; index < content.lineStarts.size(); ++index) {
    const std::string_view line = LineAt(content, index);
    // Definitions are taken from the whole text without looking at !IF, so those in a section that
    // is switched off count too.
    if (line.starts_with("!!")) (void)compiler::DefineTextMemory(line, table);
  }
  for (const compiler::TextMemory& entry : table.entries) {
    if (!entry.name.empty()) memories[entry.name] = entry.text;
  }
}

std::string ReaderText(std::string_view line, const std::map<std::string, std::string>& memories) {
  std::string shown;
  std::size_t at = 0;
  for (const LinePiece& piece : ScanLine(line)) {
    // A colour value lies inside its "~C(...)" piece, which is dropped as a whole, and a piece
    // that begins before the copied position is already covered.
    if (piece.column < at || piece.kind == PieceKind::ColourValue) continue;
    shown.append(line.substr(at, piece.column - at));
    if (piece.kind == PieceKind::MemoryUse) {
      const std::string name =
          compiler::Capitals(line.substr(piece.column + 3, piece.endColumn - piece.column - 4));
      const auto found = memories.find(name);
      if (found != memories.end()) {
        shown += found->second;
      } else {
        // An unknown memory stays visible as it was written.
        shown.append(line.substr(piece.column, piece.endColumn - piece.column));
      }
    }
    at = piece.endColumn;
  }
  // The rest comes from the full line, so text beyond the scanned length is copied unchanged. "See
  // ~(HELP)this page~." reads "See this page.".
  if (at < line.size()) shown.append(line.substr(at));
  return shown;
}

}  // namespace lsp
