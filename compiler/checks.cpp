// The compiling pass's warnings: what compiles but is rarely what the author meant (links to
// pages that do not exist, sections left open, colours that cannot be read, text a window cuts,
// names never used, categories nothing reaches). They never change what is written.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "compiler/compile_internal.h"
#include "format/help_format.h"
#include "platform/codepage.h"
#include "platform/palette.h"

namespace compiler {

namespace {

using internal::ChecksState;
using internal::CompilerState;
using internal::DrawingColour;
using internal::MemoryUse;
using internal::SourcePlace;
using internal::State;

// Every check in this file keeps its findings in this one record inside State(): the open page,
// the drawing colour, the links and the names seen. The text-line functions fill it while the
// source is read; PageEnded and FinishChecks judge what was gathered.
ChecksState& Checks() {
  return State().checks;
}

// Side of the square table of links between categories. The cell is from * edgeSide + to with
// category numbers counted from 1, so a link from category 2 to category 3 sets cell 2 * 255 + 3 =
// 513. A number of 255 or more would spill into the next row.
constexpr std::size_t edgeSide = 255;

// The names of the 16 PC colours.
constexpr std::array<const char*, 16> colourNames = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white",
};
static_assert(colourNames.size() == 16);

// Takes a colour as 0xRRGGBB and gives its relative luminance, from 0 for black to 1 for white.
// The three weights add up to 1, and each channel is turned from its gamma-coded value to linear
// light before it is weighted.
double Luminance(uint32_t rgb) {
  auto channel = [](uint32_t value) {
    const double c = static_cast<double>(value) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) +
         0.0722 * channel(rgb & 0xFF);
}

std::string Hex(uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

// The contrast of the attribute's colours (the blink bit ignored), as WCAG reckons it; 1 for a
// pair of the same colour.
double Contrast(std::size_t attribute) {
  // The low four bits are the text colour and the next three the background. The mask 0x07 drops
  // bit 7, so 0x9F and 0x1F both give white (15) on blue (1).
  const std::size_t fg = attribute & 0x0F;
  const std::size_t bg = (attribute >> 4) & 0x07;
  double a = Luminance(platform::vgaPalette[fg]), b = Luminance(platform::vgaPalette[bg]);
  // The lighter colour has to be the dividend, which keeps the ratio at 1 or more whichever of the
  // two is the text. The 0.05 keeps the divisor above zero for black: white with black gives 1.05
  // / 0.05 = 21.
  if (a < b) std::swap(a, b);
  return fg == bg ? 1.0 : (a + 0.05) / (b + 0.05);
}

// Whether text in each of the 256 attributes can be read: worked out once, as the program
// starts, and only read afterwards (by any compile on any thread).
const std::array<bool, 256> readableAttribute = [] {
  // This runs during static initialisation, so the palette that Contrast reads has to be ready by
  // then. The table spares the checks a pow() calculation for each colour they look up.
  std::array<bool, 256> table{};
  for (std::size_t a = 0; a < table.size(); ++a) table[a] = Contrast(a) >= 2.0;
  return table;
}();

// Empty when text in the attribute can be read; else why not. The blink bit is ignored.
std::string Unreadable(uint8_t attribute) {
  // Callers take the empty string to mean that there is nothing to report, so any text returned
  // here becomes part of a warning.
  if (readableAttribute[attribute]) return {};
  const std::size_t fg = attribute & 0x0F;
  const std::size_t bg = (attribute >> 4) & 0x07;
  const std::string pair = std::string(colourNames[fg]) + " on " + colourNames[bg];
  // Equal colours have contrast 1.0, below the limit of 2.0, so they do get this far; 0x11 gives
  // "blue on blue, the same colour" and no ratio.
  if (fg == bg) return pair + ", the same colour";
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", Contrast(attribute));
  return pair + ", contrast " + text + ":1";
}

// Characters taken to show nothing but their background. The colour of such text cannot matter, so
// they do not count as drawn.
bool Blank(uint8_t c) {
  return c == ' ' || c == 0 || c == 255;
}

// Gives the empty string when the text is empty or all spaces; callers test for that. A Tab is not
// a separator here, only the space is.
std::string FirstWordInCapitals(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return Capitals(text.substr(0, text.find(' ')));
}

// A definition or a use of a text memory or define name, for the tables; the name spans
// [from, from + length) of the current line.
void NoteSymbol(std::vector<SymbolInfo>& symbols, std::string_view name, std::size_t from,
                std::size_t length, bool definition) {
  // Recording in pass 2 alone keeps a definition or use from being entered once for each pass over
  // the same source.
  if (State().pass != 2 || !State().request->tables || name.empty()) return;
  const std::string utf8 = platform::GlyphsUtf8(name);
  SymbolInfo* symbol = nullptr;
  for (SymbolInfo& known : symbols) {
    if (known.name == utf8) symbol = &known;
  }
  // A new entry is looked up again through back(), because push_back may move the whole vector and
  // leave earlier pointers dangling.
  if (symbol == nullptr) {
    symbols.push_back(SymbolInfo{utf8, {}, {}});
    symbol = &symbols.back();
  }
  const SourceSpot spot =
      internal::SpotOf(internal::Here(static_cast<int>(from), static_cast<int>(from + length)));
  (definition ? symbol->definitions : symbol->uses).push_back(spot);
}

// Where the first word after the keyword starts: past its blanks.
std::size_t WordStart(std::string_view line, std::size_t keywordLength) {
  // A line shorter than its keyword gives the line's length, so the result can be used as a column
  // without a further test. For "!IF  DEMO" and a keyword length of 4, the second blank is skipped
  // and the result is 5.
  std::size_t at = std::min(keywordLength, line.size());
  while (at < line.size() && line[at] == ' ') ++at;
  return at;
}

// Names are compared exactly, so both the stored name and the one asked for must already be in
// capitals. The pointer goes stale as soon as something is added to the vector.
MemoryUse* FindUse(std::vector<MemoryUse>& uses, std::string_view name) {
  for (MemoryUse& use : uses) {
    if (use.name == name) return &use;
  }
  return nullptr;
}

// The digits at text[i...] as written; i moves past them.
std::string_view Digits(std::string_view text, std::size_t& i) {
  const std::size_t from = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return text.substr(from, i - from);
}

// Whether a colour value as written is above 255, and its value modulo 256 (the byte written).
bool ColourAbove255(std::string_view digits, uint32_t& byte) {
  uint32_t value = 0;
  bool above = false;
  for (char c : digits) {
    value = value * 10 + static_cast<uint32_t>(c - '0');
    if (value > 255) above = true;
    // Reducing after each digit keeps the value small, so a number of any length cannot overflow,
    // and the remainder stays right. "3000" goes 3, 30, 300 (above, kept as 44), 440 (kept as
    // 184), and 3000 modulo 256 is 184. No digits at all give 0 and false.
    value %= 256;
  }
  byte = value;
  return above;
}

void CheckDrawnColour() {
  DrawingColour& d = Checks().drawing;
  if (d.warned) return;
  // Set before the colour is judged, so it means "looked at" and not "reported". A colour change
  // is thus judged at most once, and CheckTextLine can skip the rest of its characters. The
  // warning points at the colour change, not at the character drawn.
  d.warned = true;
  std::string why = Unreadable(d.colour);
  if (why.empty()) return;
  internal::WarnAt(WarningKind::Contrast,
                   "text in colour " + Hex(d.colour) + " cannot be read (" + why + ")", d.place);
}

// Sorts a drawn character by the colour it appears in. An explicit colour is judged at once; the
// page's own text colour is just noted, for PageEnded to judge with the page's attributes.
// Characters inside a link are left out because they take the link colours, which PageEnded checks
// when the page has links.
void DrawCharacter(uint8_t c, bool inLink) {
  if (Blank(c) || inLink) return;
  if (Checks().drawing.explicitColour) {
    CheckDrawnColour();
  } else {
    Checks().page.textDrawn = true;
  }
}

// The colour change at converted[mark] ("(" colour ["," mono] ")" follows): values above 255
// are taken modulo 256.
void CheckColourChange(std::string_view converted, std::size_t mark, uint8_t colour) {
  // Skips the mark byte and the "(" to reach the first digit.
  std::size_t i = mark + 2;
  const std::string_view first = Digits(converted, i);
  // Without a mono value the second view repeats the first, so the loop below needs no special
  // case. It stops at the first value that is too large, which gives one warning for each colour
  // change even when both are above 255.
  std::string_view second = first;
  if (i < converted.size() && converted[i] == ',') {
    ++i;
    second = Digits(converted, i);
  }
  // The message names the value as written, however long.
  for (std::string_view value : {first, second}) {
    uint32_t byte = 0;
    if (ColourAbove255(value, byte)) {
      internal::Warn(
          WarningKind::ColourValue,
          "colour " + std::string(value) + " is above 255 and is taken as " + std::to_string(byte),
          static_cast<int>(mark));
      break;
    }
  }
  DrawingColour& d = Checks().drawing;
  // Colour 0 ends the explicit colour, so the text after it counts as the page's text colour
  // again. Colour 128 leaves the present state as it is. Any other value starts a new explicit
  // colour with its own place and with warned cleared, so it gets a check of its own.
  if (colour == 0) {
    d = DrawingColour{};
  } else if (colour != 128) {
    d = DrawingColour{true, colour, internal::Here(static_cast<int>(mark)), false};
  }
}

void CheckLink(const format::BodyEvent& event, std::size_t mark) {
  const int column = static_cast<int>(mark);
  // Testing for equality with the limit plus one gives a single warning a page, at the first link
  // too many. The count goes up before the special category is sorted out, so those links count as
  // well.
  if (++Checks().page.links == static_cast<int>(format::maxLinks) + 1) {
    internal::Warn(WarningKind::LinkCount,
                   "page " + std::to_string(Checks().page.number) + " has more than " +
                       std::to_string(format::maxLinks) +
                       " links: this one and those after it cannot be selected",
                   column);
  }
  // Links of the special category lead to no category of this source, so they add nothing to the
  // reachability table or to the page checks.
  if (event.category == format::specialCategory) return;
  const int from = State().categoryCount;
  // While a category is being read, the count of categories so far is also its own number, so it
  // serves as the row of the table.
  Checks().edges[static_cast<std::size_t>(from) * edgeSide + event.category] = true;
  // The target may be defined further on, so its number of pages is not known yet. The link is put
  // by with its place, and FinishChecks compares it once all pages are counted.
  if (event.page != 0) {
    Checks().links.push_back({event.category, event.page, internal::Here(column)});
  }
}

// The link marks of a text line as written: every "~" that does not begin a colour change
// ("~C" or "~c"), as the conversion of the line reads them.
void LinkMarksOf(std::string_view line, std::vector<uint16_t>& marks) {
  // The vector is reused from line to line, so it has to be emptied first. In "~C(14)a ~(INTRO)b~"
  // the first "~" is passed over as a colour change, which leaves marks 8 and 17, the opening and
  // the closing of one link. Positions are held in 16 bits and must stay below 65536.
  marks.clear();
  for (std::size_t i = line.find('~'); i != std::string_view::npos; i = line.find('~', i)) {
    if (i + 1 < line.size() && (line[i + 1] == 'C' || line[i + 1] == 'c')) {
      i += 2;
      continue;
    }
    marks.push_back(static_cast<uint16_t>(i));
    ++i;
  }
}

// The table entry of the link that opens at the line's mark open (and closes at close, or runs
// to the line's end when close is npos).
void NoteLink(std::string_view line, std::size_t open, std::size_t close,
              const format::BodyEvent& event, std::span<const uint8_t> encoded) {
  CompilerState& s = State();
  LinkInfo info;
  const std::size_t end = close == std::string_view::npos ? line.size() : close + 1;
  info.spot = internal::SpotOf(internal::Here(static_cast<int>(open), static_cast<int>(end)));
  // "(" name ["," digits] ["+"] ")" right after the mark.
  const std::size_t from = std::min(open + 2, line.size());
  std::size_t inner = line.find(')', from);
  // A ")" beyond the end of this link belongs to something else, so the target is then taken to
  // run to the link's end. With marks 8 and 17 in "~C(14)a ~(INTRO)b~", the target spans columns
  // 10 to 15, "INTRO".
  if (inner == std::string_view::npos || inner > end) inner = std::min(end, line.size());
  info.targetSpot =
      internal::SpotOf(internal::Here(static_cast<int>(from), static_cast<int>(inner)));
  std::string_view name = line.substr(from, inner - from);
  // Cuts off the page number and the "+": "INDEX,2+" leaves "INDEX".
  name = name.substr(0, name.find_first_of(",+"));
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  info.targetName = platform::GlyphsUtf8(name);
  info.fromCategory = s.categoryCount - 1;
  // The page's number within its category, counted from 1: with 7 pages so far and a category that
  // starts at page 5, it is 7 - 5 + 1 = 3. The category numbers in this entry count from 0
  // instead.
  info.fromPage = s.pageCount - s.firstPage[static_cast<std::size_t>(s.categoryCount)] + 1;
  if (event.category == format::specialCategory) {
    info.specialCode = event.page;
  } else {
    // Category 0 in the encoded link stands for the category the link is in. Other numbers count
    // from 1 and are brought down to the table's count from 0.
    info.targetCategory = event.category == 0 ? info.fromCategory : event.category - 1;
    info.targetPage = event.page;
  }
  info.text = platform::GlyphsUtf8(format::LinkTextAt(encoded, event.position, false));
  s.result.links.push_back(std::move(info));
}

// The position of the next mark of that kind in the converted line, from i on.
std::size_t NextMark(std::string_view converted, std::size_t i, char mark) {
  std::size_t at = converted.find(mark, i);
  return at == std::string_view::npos ? converted.size() : at;
}

}  // namespace

bool FindWarningKind(std::string_view name, WarningKind& kind) {
  for (std::size_t i = 0; i < warningNames.size(); ++i) {
    if (warningNames[i] == name) {
      // The position in warningNames is the enum's value, so the names and the enumerators must
      // stay in the same order. When no name fits, kind is left as it was.
      kind = static_cast<WarningKind>(i);
      return true;
    }
  }
  return false;
}

namespace internal {

// Has to run before links are checked, since it gives the edge table its size; CheckLink and
// FinishChecks index it without a test.
void ResetChecks() {
  Checks() = ChecksState{};
  Checks().edges.assign(edgeSide * edgeSide, false);
}

std::vector<SourcePlace> IncludeChain() {
  const CompilerState& s = State();
  std::vector<SourcePlace> chain;
  // Goes from the main source inwards and stops short of the current level, which Here()
  // describes. At level 2 it gives levels 0 and 1; in the main source the chain is empty.
  for (int i = 0; i < s.level; ++i) {
    const IncludeLevel& outer = s.levels[static_cast<std::size_t>(i)];
    SourcePlace place;
    place.file = outer.file;
    place.line = outer.lineCounter;
    place.inMainSource = i == 0;
    chain.push_back(place);
  }
  return chain;
}

// Turns a column of the current line into a place in the source. It reads the reader's present
// state, so a check that reports later has to keep the place it got while its line was current. A
// negative endColumn makes an empty span at the column.
SourcePlace Here(int column, int endColumn) {
  const CompilerState& s = State();
  const IncludeLevel& level = s.levels[static_cast<std::size_t>(s.level)];
  SourcePlace place;
  place.file = level.file;
  place.line = level.lineCounter < 1 ? 1 : level.lineCounter;
  place.column = column;
  place.inMainSource = s.level == 0;
  // The byte of the source as written: a UTF-8 line's characters take one to four bytes.
  auto byteOf = [&](int c) {
    const auto at = static_cast<std::size_t>(c < 0 ? 0 : c);
    // An empty map means that each column is one byte. Otherwise the map gives the byte, and a
    // column past its end takes the last entry, so the end of a line can be asked for too.
    // byteShift is added either way.
    if (level.byteOfColumn.empty()) return static_cast<uint32_t>(at) + level.byteShift;
    return static_cast<uint32_t>(level.byteOfColumn[std::min(at, level.byteOfColumn.size() - 1)]) +
           level.byteShift;
  };
  place.byte = byteOf(column);
  place.endByte = endColumn < 0 ? place.byte : byteOf(endColumn);
  return place;
}

bool WarningOn(WarningKind kind) {
  return State().request->warningsOn[static_cast<std::size_t>(kind)];
}

void WarnAt(WarningKind kind, std::string message, const SourcePlace& place) {
  CompilerState& s = State();
  // The single gate for all warnings: a message passes in pass 2 alone, so the same line is not
  // reported once for each pass, and only if its kind is switched on. Callers need not test
  // either.
  if (s.pass != 2 || !WarningOn(kind)) return;
  s.warnings.push_back(CompileWarning{kind, std::move(message), place});
}

// Places the warning on the line being read now. Findings reported after their line has gone by
// must use WarnAt with a stored place.
void Warn(WarningKind kind, std::string message, int column) {
  WarnAt(kind, std::move(message), Here(column));
}

// Expects the new !IF to be on the condition stack already, with its flag worked out, because it
// reads conditions[level] for this very !IF. The slots for the place, the name and elseSeen belong
// to a nesting level and are overwritten by the next !IF at that level.
void CheckIf(std::string_view line) {
  const CompilerState& s = State();
  if (s.pass != 2) return;
  const auto level = static_cast<std::size_t>(s.conditionLevel);
  const std::string name = FirstWordInCapitals(line.substr(std::min<std::size_t>(4, line.size())));
  Checks().ifPlaces[level] = Here(0);
  Checks().ifNames[level] = name;
  NoteSymbol(State().result.defines, name, WordStart(line, 4), name.size(), false);
  Checks().elseSeen[level] = false;
  // Each name is kept once, whether or not the section is on, since a test that fails is still a
  // use of the define. FinishChecks looks the defines up here.
  if (!name.empty() && std::find(Checks().definesTested.begin(), Checks().definesTested.end(),
                                 name) == Checks().definesTested.end()) {
    Checks().definesTested.push_back(name);
  }
  if (!s.conditions[level]) return;
  // Levels count from 1, and one enclosing section that is off is enough. The return keeps it to
  // one warning however many outer sections are off.
  for (std::size_t outer = 1; outer < level; ++outer) {
    if (!s.conditions[outer]) {
      Warn(WarningKind::NestedIf,
           "!IF " + name + " is on inside a section that is off: its lines are compiled");
      return;
    }
  }
}

void CheckElse() {
  const CompilerState& s = State();
  if (s.pass != 2) return;
  const auto level = static_cast<std::size_t>(s.conditionLevel);
  if (Checks().elseSeen[level]) {
    Warn(WarningKind::ElseTwice,
         "second !ELSE of !IF " + Checks().ifNames[level] + " turns the section back");
  }
  // Remembered for this level until the next !IF at the same level clears it, so a third !ELSE is
  // reported like the second.
  Checks().elseSeen[level] = true;
  // The !ELSE turns a section that was off on (the flag flips after this check): inside a
  // section that is off, its lines are compiled all the same.
  if (s.conditions[level]) return;
  for (std::size_t outer = 1; outer < level; ++outer) {
    if (!s.conditions[outer]) {
      Warn(WarningKind::NestedIf,
           "!ELSE of !IF " + Checks().ifNames[level] +
               " is on inside a section that is off: its lines are compiled");
      return;
    }
  }
}

void NoteDefine(std::string_view line) {
  const std::string name = FirstWordInCapitals(line.substr(std::min<std::size_t>(8, line.size())));
  NoteSymbol(State().result.defines, name, WordStart(line, 8), name.size(), true);
  // Keeps the first definition of a name, so a repeated !DEFINE, or another pass over the same
  // line, adds nothing and the warning points at the first place. The used flag stays false for
  // defines; FinishChecks goes by definesTested instead.
  if (name.empty() || FindUse(Checks().defines, name) != nullptr) return;
  Checks().defines.push_back({name, Here(0), false});
}

// The line must have at least its two leading characters, or substr would throw. For "!!ver = 1.0"
// the name is "ver" at column 2, kept as "VER".
void NoteMemoryDefinition(std::string_view line) {
  std::string_view rest = line.substr(2);
  std::string_view name = rest.substr(0, rest.find('='));
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  const std::string capitals = Capitals(name);
  // The name is still a view into the line, so the distance between the two pointers is its
  // column. The copy in capitals could not give that.
  NoteSymbol(State().result.memories, capitals, static_cast<std::size_t>(name.data() - line.data()),
             name.size(), true);
  if (FindUse(Checks().memories, capitals) == nullptr) {
    Checks().memories.push_back({capitals, Here(0), false});
  }
}

void NoteMemoryUses(std::string_view line) {
  // The search serves just the symbol tables and the unused-memory warning, so lines are not
  // scanned when neither is wanted.
  if (!State().request->tables && !WarningOn(WarningKind::UnusedMemory)) return;
  for (std::size_t at = line.find("!!("); at != std::string_view::npos;
       at = line.find("!!(", at + 3)) {
    const std::size_t close = line.find(')', at + 3);
    if (close == std::string_view::npos) return;
    const std::string name = Capitals(line.substr(at + 3, close - at - 3));
    NoteSymbol(State().result.memories, name, at + 3, close - at - 3, false);
    // Marks a memory only if it is on the list at this moment; a name that is not there is passed
    // over without a warning.
    if (MemoryUse* use = FindUse(Checks().memories, name)) use->used = true;
  }
}

void CheckColorsLine(std::string_view line) {
  std::string rest(line.substr(std::min<std::size_t>(7, line.size())));
  int words = 0;
  // Counts the values as runs of non-blanks without looking at what they hold; extra spaces
  // between or after them do not change the count.
  for (std::size_t i = 0; i < rest.size();) {
    while (i < rest.size() && rest[i] == ' ') ++i;
    if (i >= rest.size()) break;
    ++words;
    while (i < rest.size() && rest[i] != ' ') ++i;
  }
  if (words != 8) {
    Warn(WarningKind::ColorsCount,
         "!COLORS takes 8 values (frame, text, link and selected link, for colour and mono), " +
             std::to_string(words) + " given");
  }
}

void CheckBorder(uint8_t style) {
  if (style > 2) {
    Warn(WarningKind::Border, "!BORDER " + std::to_string(style) +
                                  " is drawn as 2 (double line); the styles are 0, 1 and 2");
  }
}

void CheckTitle(std::string_view titlePart, std::size_t titleLength, int column) {
  const std::size_t quote = titlePart.find('"');
  if (quote == std::string_view::npos) return;
  if (titlePart.find('"', quote + 1) == std::string_view::npos) {
    Warn(WarningKind::TitleQuote,
         "the title has no closing double quote: it runs to the line's end",
         column + static_cast<int>(quote));
  }
  // Looks for "!!(" in the title as written, while titleLength is the length with the memories
  // filled in. Both lengths count one more than the characters, hence the 1 taken off each in the
  // message.
  if (titleLength > maxTitleLength && titlePart.find("!!(") != std::string_view::npos) {
    Warn(WarningKind::TitleMemory,
         "with its text memories the title is " + std::to_string(titleLength - 1) +
             " characters; a reader keeps " + std::to_string(maxTitleLength - 1),
         column + static_cast<int>(quote));
  }
}

void NoteCategory(int category, std::string_view line, std::string_view name) {
  // Kept even when no tables are wanted, because FinishChecks needs the place to report a category
  // that cannot be reached.
  Checks().categoryPlaces[static_cast<std::size_t>(category)] = Here(0);
  // The name's span on the line: after the "=" and its blanks.
  const std::size_t equals = line.find('=');
  std::size_t from = equals == std::string_view::npos ? 0 : equals + 1;
  while (from < line.size() && line[from] == ' ') ++from;
  if (!State().request->tables) return;
  CategoryInfo info;
  info.name = std::string(name);
  info.spot = SpotOf(
      Here(static_cast<int>(from), static_cast<int>(std::min(line.size(), from + name.size()))));
  State().result.categories.push_back(std::move(info));
}

void PageBegun() {
  CompilerState& s = State();
  if (s.pass == 2 && s.request->tables && !s.result.categories.empty()) {
    CategoryInfo& category = s.result.categories.back();
    PageInfo info;
    // Numbers the page within its category, while pageIndex counts over the whole file from 0. The
    // category must have been noted and the page counted in pageCount before this runs.
    info.number = static_cast<int>(category.pages.size()) + 1;
    info.pageIndex = s.pageCount - 1;
    info.spot =
        SpotOf(Here(0, static_cast<int>(s.levels[static_cast<std::size_t>(s.level)].lineLength)));
    category.pages.push_back(std::move(info));
  }
  internal::PageChecks& page = Checks().page;
  // Clears the link count, the widest line and the drawn-text flag of the page before. PageEnded
  // must therefore have run for that page, or its findings are lost.
  page = PageChecks{};
  page.active = true;
  page.number = State().pageCount;
  page.start = Here(0);
  Checks().drawing = DrawingColour{};
}

void StageEnded() {
  Checks().drawing = DrawingColour{};
}

// Judges a page once all its lines are read. It uses the attributes and the title that State()
// holds at that moment, so it has to run before they change to those of the next page. Clearing
// active makes a second call for the same page do nothing.
void PageEnded() {
  PageChecks& page = Checks().page;
  if (!page.active || State().pass != 2) return;
  page.active = false;
  const format::PageAttributes& a = State().defaultPageAttributes;
  const std::string which = "page " + std::to_string(page.number) + ": ";
  auto check = [&](bool drawn, uint8_t colour, const char* what) {
    if (!drawn) return;
    std::string why = Unreadable(colour);
    if (!why.empty()) {
      WarnAt(WarningKind::Contrast,
             which + what + " colour " + Hex(colour) + " cannot be read (" + why + ")", page.start);
    }
  };
  // A colour is judged only if the page shows something in it: the text colour if plain text was
  // drawn, the two link colours if there are links, the frame colour if there is a border or a
  // title.
  check(page.textDrawn, a.textColour, "text");
  check(page.links > 0, a.linkColour, "link");
  check(page.links > 0, a.currentLinkColour, "selected link");
  check(a.borderStyle != 0 || State().currentTitle.size() > 1, a.frameColour, "frame");
  // Any two equal values among the three are enough, as the reader could then not tell those two
  // kinds of text apart.
  if (page.links > 0 &&
      (a.monoTextColour == a.monoLinkColour || a.monoTextColour == a.monoCurrentLinkColour ||
       a.monoLinkColour == a.monoCurrentLinkColour)) {
    WarnAt(WarningKind::MonoAttributes,
           which + "the mono attributes of text, link and selected link (" + Hex(a.monoTextColour) +
               ", " + Hex(a.monoLinkColour) + ", " + Hex(a.monoCurrentLinkColour) +
               ") do not tell them apart",
           page.start);
  }
  // The columns strictly between the window's left and right edges: x1 = 0 and x2 = 79 leave 78.
  const int interior = a.x2 - a.x1 - 1;
  // The frame's top line shows as much of the title as the window is wide.
  std::string_view title = State().currentTitle;
  // A first byte below firstPlainTitleByte is not part of the text shown, so it must not count
  // towards the width.
  if (!title.empty() && static_cast<uint8_t>(title.front()) < format::firstPlainTitleByte) {
    title.remove_prefix(1);
  }
  if (static_cast<int>(title.size()) > interior) {
    WarnAt(WarningKind::CutText,
           "the title is " + std::to_string(title.size()) + " characters wide, but the window of " +
               which.substr(0, which.size() - 2) + " shows " + std::to_string(interior) +
               ": its end is cut",
           page.start);
  }
  if (page.widest > interior) {
    WarnAt(WarningKind::CutText,
           "the line is " + std::to_string(page.widest) + " characters wide, but the window of " +
               which.substr(0, which.size() - 2) + " shows " + std::to_string(interior) +
               ": its end is cut",
           page.widestPlace);
  }
}

bool TextLineChecksWanted() {
  const CompilerState& s = State();
  if (s.request->tables) return true;
  // LinkPage and Unreachable are reported by FinishChecks, yet belong here: the links and edges
  // they rest on are gathered by CheckTextLine through CheckLink.
  for (const WarningKind kind :
       {WarningKind::Contrast, WarningKind::ColourValue, WarningKind::LinkCount,
        WarningKind::LinkPage, WarningKind::Unreachable, WarningKind::CutText}) {
    if (WarningOn(kind)) return true;
  }
  return false;
}

// Looks at one text line in three forms that must belong together. The walk over the encoded bytes
// gives the events, while separate cursors move through the converted line and the written line to
// find the column of each. Events and marks are matched by their order alone, so a cursor has to
// advance exactly once for each event of its kind.
void CheckTextLine(std::string_view line, std::string_view converted, std::string_view encoded,
                   int width) {
  // An editor's Tab reaches the page as a character of its own, the glyph of code 9.
  if (const std::size_t tab = line.find('\t'); tab != std::string_view::npos) {
    Warn(WarningKind::Tab,
         "a Tab is shown as a circle glyph (code 9), not as blanks to a tab stop: indent with "
         "blanks",
         static_cast<int>(tab));
  }
  internal::PageChecks& page = Checks().page;
  // A strict comparison keeps the first of several equally wide lines as the place to report.
  if (width > page.widest) {
    page.widest = width;
    page.widestPlace = Here(0);
  }
  const bool marked =
      converted.find_first_of(std::string_view("\x01\x02", 2)) != std::string_view::npos;
  // With no marks the colour cannot change within the line, so its first character that is not
  // blank decides everything and the walk is not needed.
  if (!marked) {
    for (char c : converted) {
      if (!Blank(static_cast<uint8_t>(c))) {
        DrawCharacter(static_cast<uint8_t>(c), false);
        break;
      }
    }
    return;
  }
  // The encoded line names the marks' targets and values; the converted line their columns;
  // the line as written where the links stand in the source.
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(encoded.data()), encoded.size());
  format::BodyWalk walk = format::StartBodyWalk(bytes);
  format::BodyEvent event, open;
  std::size_t linkMark = 0, colourMark = 0;
  std::vector<uint16_t>& marks = Checks().linkMarks;
  const bool tables = State().request->tables;
  if (tables) LinkMarksOf(line, marks);
  std::size_t rawMark = 0, rawOpen = std::string_view::npos;
  bool inLink = false;
  auto rawAt = [&](std::size_t k) {
    // When the written line has fewer marks than the walk has events, the line's end stands in for
    // the missing one, so spans stay within the line.
    return k < marks.size() ? static_cast<std::size_t>(marks[k]) : line.size();
  };
  // The plain bytes between marks (characters and CRs) are looked at only while one of them
  // can still tell something: the first drawn character in the page's text colour, or in a
  // colour change not checked yet.
  auto drawRun = [&](uint32_t from, uint32_t to) {
    const DrawingColour& d = Checks().drawing;
    // A reference to the live state, so it sees each colour change at once. With an explicit
    // colour, warned tells that it has been looked at; with the page's colour, textDrawn tells
    // that it is already noted.
    if (inLink || (d.explicitColour ? d.warned : Checks().page.textDrawn)) return;
    for (uint32_t i = from; i < to; ++i) {
      const uint8_t c = bytes[i];
      if (c != format::lineBreak && !Blank(c)) {
        DrawCharacter(c, false);
        return;
      }
    }
  };
  while (true) {
    // Taken before NextBodyMark moves the walk on, as it is where the plain bytes in front of the
    // next mark begin.
    const uint32_t runStart = walk.next;
    if (!format::NextBodyMark(walk, event)) {
      drawRun(runStart, walk.length);
      break;
    }
    // The end is exclusive, so the mark byte itself is not taken for a character. This must come
    // before the event is handled, because these characters still have the old colour and link
    // state.
    drawRun(runStart, event.position - 1);
    switch (event.kind) {
      case format::BodyEventKind::Repeat:  // a repeat draws the same character, only more often
        DrawCharacter(event.character, inLink);
        break;
      case format::BodyEventKind::Colour: {
        // Colour marks and link marks have a cursor each, so finding one kind does not skip marks
        // of the other. The step past the mark afterwards makes the next search find the following
        // one.
        colourMark = NextMark(converted, colourMark, '\x02');
        CheckColourChange(converted, colourMark, event.colour);
        ++colourMark;
        break;
      }
      case format::BodyEventKind::LinkOpen:
        linkMark = NextMark(converted, linkMark, '\x01');
        CheckLink(event, linkMark);
        ++linkMark;
        inLink = true;
        // The table entry needs the link's end, so the opening event is kept until the closing
        // mark or the end of the line.
        open = event;
        if (tables) rawOpen = rawAt(rawMark++);
        break;
      case format::BodyEventKind::LinkClose:
        // Opening and closing use the same mark byte in the converted line, so a closing has to
        // move the cursor as well; otherwise the next link would be given this mark's column.
        linkMark = NextMark(converted, linkMark, '\x01') + 1;
        inLink = false;
        // The end of a link also ends an explicit colour set before it: the text that follows
        // counts as the page's text colour.
        Checks().drawing = DrawingColour{};
        if (tables) NoteLink(line, rawOpen, rawAt(rawMark++), open, bytes);
        rawOpen = std::string_view::npos;
        break;
      default:
        break;
    }
  }
  // A link still open at the end of the line gets its entry here, with a span that runs to the
  // line's end.
  if (inLink && tables) NoteLink(line, rawOpen, std::string_view::npos, open, bytes);
}

void NoteInclude(std::string_view line, std::size_t from, std::size_t length,
                 const std::string& hostPath) {
  CompilerState& s = State();
  if (s.pass != 2 || !s.request->tables) return;
  IncludeInfo info;
  // Both values are cut to the line, so that substr cannot throw and the span does not reach past
  // the text.
  from = std::min(from, line.size());
  length = std::min(length, line.size() - from);
  info.spot = SpotOf(Here(static_cast<int>(from), static_cast<int>(from + length)));
  info.nameAsWritten = platform::GlyphsUtf8(line.substr(from, length));
  info.hostPath = hostPath;
  s.result.includes.push_back(std::move(info));
}

void NoteTitle(std::string_view title) {
  CompilerState& s = State();
  if (s.pass != 2 || !s.request->tables || s.result.categories.empty()) return;
  CategoryInfo& category = s.result.categories.back();
  // The title goes to the latest page, so PageBegun must have added that page first. The first
  // page's title also becomes the category's title.
  if (category.pages.empty()) return;
  std::string_view text = title;
  if (!text.empty() && static_cast<uint8_t>(text.front()) < format::firstPlainTitleByte) {
    text.remove_prefix(1);
  }
  category.pages.back().title = platform::GlyphsUtf8(text);
  if (category.pages.size() == 1) category.title = category.pages.back().title;
}

void FinishChecks() {
  CompilerState& s = State();
  // No further page begins after the last one, so its checks are run from here, before the results
  // of the whole source are judged.
  PageEnded();
  // Sections still on the stack were not closed. They are reported from the innermost out, each at
  // the place CheckIf stored for its level.
  for (int level = s.conditionLevel; level >= 1; --level) {
    const auto l = static_cast<std::size_t>(level);
    WarnAt(WarningKind::OpenIf, "!IF " + Checks().ifNames[l] + " is not closed by !ENDIF",
           Checks().ifPlaces[l]);
  }
  for (const internal::LinkTarget& link : Checks().links) {
    const int k = link.category;
    // A number above the count names a category that does not exist here, and it would have no
    // first page to look up.
    if (k > s.categoryCount) continue;
    // Pages are numbered over the whole file, so a category from page 5 to page 7 has 7 - 5 + 1 =
    // 3 pages, and a link to its page 4 is reported.
    const int pages = format::LastPageOfCategory(s.firstPage, s.categoryCount, s.pageCount, k) -
                      s.firstPage[static_cast<std::size_t>(k)] + 1;
    if (link.page > pages) {
      WarnAt(WarningKind::LinkPage,
             "link to page " + std::to_string(link.page) + " of category " +
                 std::string(s.categoryNames[static_cast<std::size_t>(k)].View()) + ", which has " +
                 std::to_string(pages) + (pages == 1 ? " page" : " pages"),
             link.place);
    }
  }
  // Category 1 is where a reader starts and where F1 leads, the entry categories where readers
  // come in from outside; links lead on, paging reaches every page of a category that is
  // reached.
  std::vector<bool> reached(static_cast<std::size_t>(s.categoryCount) + 1, false);
  std::vector<int> queue{1};
  reached[1] = true;
  for (const std::string& entry : s.request->entryCategories) {
    const std::string name = Capitals(entry);
    for (int k = 2; k <= s.categoryCount; ++k) {
      const auto c = static_cast<std::size_t>(k);
      // Entry names are compared in capitals. A name that fits no category changes nothing, and
      // one given twice is not queued again.
      if (!reached[c] && s.categoryNames[c].View() == name) {
        reached[c] = true;
        queue.push_back(k);
      }
    }
  }
  while (!queue.empty()) {
    const int from = queue.back();
    queue.pop_back();
    for (int to = 1; to <= s.categoryCount; ++to) {
      const auto t = static_cast<std::size_t>(to);
      if (!reached[t] && Checks().edges[static_cast<std::size_t>(from) * edgeSide + t]) {
        // Marked before it is queued, so a category enters the queue at most once and the loop
        // ends even when links form a circle. With links 1 to 2, 2 to 3 and 4 to 5, categories 4
        // and 5 stay unmarked and are both reported. Taking from the back changes the order of the
        // visits, not the result.
        reached[t] = true;
        queue.push_back(to);
      }
    }
  }
  for (int k = 2; k <= s.categoryCount; ++k) {
    const auto c = static_cast<std::size_t>(k);
    if (reached[c]) continue;
    WarnAt(WarningKind::Unreachable,
           "category " + std::string(s.categoryNames[c].View()) +
               " and its pages cannot be reached from category 1 by a link, F1 or paging (name "
               "it an entry category, --entry=" +
               std::string(s.categoryNames[c].View()) + ", if readers come to it from outside)",
           Checks().categoryPlaces[c]);
  }
  for (const MemoryUse& memory : Checks().memories) {
    if (!memory.used) {
      WarnAt(WarningKind::UnusedMemory, "text memory " + memory.name + " is never used",
             memory.place);
    }
  }
  for (const MemoryUse& define : Checks().defines) {
    // Compared after the whole source is read, so an !IF counts as a test of the define wherever
    // it stands, even before the !DEFINE.
    if (std::find(Checks().definesTested.begin(), Checks().definesTested.end(), define.name) ==
        Checks().definesTested.end()) {
      WarnAt(WarningKind::UnusedDefine, "!DEFINE " + define.name + " is never tested by !IF",
             define.place);
    }
  }
}

}  // namespace internal

}  // namespace compiler
