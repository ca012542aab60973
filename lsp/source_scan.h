// What the texts of help sources hold, read line by line without compiling: the pieces of a
// line (directive keywords, links, hidden arguments, colour changes and their values, text
// memory uses), the completion context at a column, folding ranges, what a colour attribute
// looks like, and a text line as the reader sees it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/document.h"

namespace lsp {

enum class PieceKind : uint8_t {
  Directive = 0,       // "!" and the keyword of a directive line ("!!" for a text memory)
  Comment = 1,         // a whole "!." or "!REM" line
  Link = 2,            // "~(" target ")" of a link
  LinkEnd = 3,         // the "~" that closes a link
  HiddenArgument = 4,  // "[...]" after a SPECIAL link's ")"
  ColourChange = 5,    // "~C(" ... ")"
  ColourValue = 6,     // one number of a colour change or of a !COLORS line
  MemoryUse = 7,       // "!!(" name ")"
  MemoryName = 8,      // the name of a "!!" definition
  DefineName = 9,      // the name after "!DEFINE " or "!IF "
};

struct LinePiece {
  PieceKind kind = PieceKind::Directive;
  uint32_t column = 0;     // first byte
  uint32_t endColumn = 0;  // one past the last byte
  int64_t value = 0;       // a colour value
  // For a colour value: 0 the colour number of ~C, 1 its mono number, 2 + k the k-th value
  // of !COLORS (k = 0..7).
  int slot = 0;
  bool operator==(const LinePiece&) const = default;
};

// The compiler reads at most 255 characters of a line (up to 4 bytes each in UTF-8): what
// stands beyond is never a piece.
constexpr std::size_t maxScannedBytes = 4 * 255;

// The pieces of one source line (its first maxScannedBytes), in order of their columns.
std::vector<LinePiece> ScanLine(std::string_view line);

enum class CompletionKind : uint8_t {
  None = 0,
  Category = 1,   // inside "~(" before the name ends
  Directive = 2,  // the keyword after "!" at a line start
  Memory = 3,     // inside "!!("
  Define = 4,     // after "!IF "
};

struct CompletionContext {
  CompletionKind kind = CompletionKind::None;
  uint32_t startColumn = 0;  // where the word being completed begins
  bool operator==(const CompletionContext&) const = default;
};

// What may be completed at byte column of line.
CompletionContext CompletionAt(std::string_view line, uint32_t column);

struct FoldingRange {
  uint32_t startLine = 0;  // 0-based, inclusive
  uint32_t endLine = 0;
  bool operator==(const FoldingRange&) const = default;
};

// Categories (to the line before the next category), pages (to the line before the next page
// or category) and !IF ... !ENDIF sections; ranges of one line are left out.
std::vector<FoldingRange> FoldingRanges(const LineText& content);

// The 16 PC colours, by number.
struct PcColour {
  std::string_view name;
  uint8_t red, green, blue;
};
constexpr std::size_t pcColourCount = 16;
extern const std::array<PcColour, pcColourCount> pcColours;

// What an attribute looks like: "yellow on blue, 30 = 14 + 16 × 1", with ", blinking" and
// " + 128" when the blink bit is set.
std::string DescribeAttribute(int64_t value);
// The number of the PC colour nearest to an RGB colour (components 0..1).
int NearestPcColour(double red, double green, double blue);

// The text memories defined by "!!NAME="text"" lines of a text (later definitions replace
// earlier ones; references in a definition are expanded), by name in capitals.
void CollectMemories(const LineText& content, std::map<std::string, std::string>& memories);
// A text line as the reader sees it: in-text directives left out, memories expanded.
std::string ReaderText(std::string_view line, const std::map<std::string, std::string>& memories);

}  // namespace lsp
