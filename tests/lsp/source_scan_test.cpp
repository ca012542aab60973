// Reading help source lines without compiling: pieces, completion contexts, folding, colours.
#include "lsp/source_scan.h"

#include <gtest/gtest.h>

namespace lsp {
namespace {

// The pieces of a line as "kind:text" words, so that a case reads as the line it scans.
std::string Pieces(std::string_view line) {
  // Indexed by the number of the PieceKind, so the words must stand in the order of the enum. A
  // kind added in the middle would shift the names of those after it.
  static constexpr const char* names[] = {"dir", "rem", "link", "end", "arg",
                                          "col", "val", "use",  "mem", "def"};
  std::string shown;
  for (const LinePiece& piece : ScanLine(line)) {
    if (!shown.empty()) shown += ' ';
    shown += names[static_cast<int>(piece.kind)];
    shown += ':';
    shown += line.substr(piece.column, piece.endColumn - piece.column);
    if (piece.kind == PieceKind::ColourValue) shown += "=" + std::to_string(piece.value);
  }
  return shown;
}

TEST(SourceScan, FindsThePiecesOfLines) {
  struct Case {
    const char* line;
    const char* pieces;
  };
  // Some rows are less obvious. In "~(A)Click~Cancel" the second tilde and its C read as a colour
  // change, so the link has no end. Among the colours $1E is hexadecimal, 16 + 14 = 30, and x
  // gives 0. "!PAGES" is taken as !PAGE, while an unknown directive gives no pieces at all.
  const Case cases[] = {
      {"See ~(Keys,2+)the keys~ and ~C(30,7)x~c(0)!",
       "link:~(Keys,2+) end:~ col:~C(30,7) val:30=30 val:7=7 col:~c(0) val:0=0"},
      {"~(SPECIAL,247)[ls -l]List~ ~(SPECIAL,0)[x]Back~",
       "link:~(SPECIAL,247) arg:[ls -l] end:~ link:~(SPECIAL,0) end:~"},
      {"Made by !!(KIT) and ~(Open", "use:!!(KIT) link:~(Open"},
      {"~(A)Click~Cancel", "link:~(A) col:~C"},
      {"!CATEGORY=Keys \"  !!(KIT)  \"", "dir:!CATEGORY use:!!(KIT)"},
      {"!colors 31 $1E x 94", "dir:!colors val:31=31 val:$1E=30 val:x=0 val:94=94"},
      {"!!KIT = \"!!(A) b\"", "dir:!! mem:KIT use:!!(A)"},
      {"!IF  FULL", "dir:!IF def:FULL"},
      {"!Define X y", "dir:!Define def:X"},
      {"!REMARK ~(A)x~", "rem:!REMARK ~(A)x~"},
      {"!. note", "rem:!. note"},
      {"!PAGES 2", "dir:!PAGE"},
      {"!XYZ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Pieces(c.line), c.pieces);
  }
}

TEST(SourceScan, TellsWhatCanBeCompletedAtAColumn) {
  struct Case {
    const char* line;  // "|" marks the column
    CompletionKind kind;
    uint32_t start;
  };
  // start is the column where the word being completed begins, not the cursor: in "See ~(Ke" the K
  // is at column 6. With None it is 0.
  const Case cases[] = {
      {"See ~(Ke|", CompletionKind::Category, 6},   {"See ~(|", CompletionKind::Category, 6},
      {"See ~(Keys)x~ |", CompletionKind::None, 0}, {"See ~(Keys,|", CompletionKind::None, 0},
      {"!CAT|", CompletionKind::Directive, 1},      {"!|", CompletionKind::Directive, 1},
      {"!PAGE 2|", CompletionKind::None, 0},        {"!if  FU|", CompletionKind::Define, 5},
      {"!IF A |", CompletionKind::None, 0},         {"Text !!(K|", CompletionKind::Memory, 8},
      {"!!A=\"!!(|", CompletionKind::Memory, 8},    {"Text !!(K) |", CompletionKind::None, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string line = c.line;
    // The column must be found before the mark is erased. The mark ends each line here, so the
    // cursor stands just behind the last character.
    const auto column = static_cast<uint32_t>(line.find('|'));
    line.erase(column, 1);
    EXPECT_EQ(CompletionAt(line, column), (CompletionContext{c.kind, c.start}));
  }
}

TEST(SourceScan, FoldsCategoriesPagesAndConditionalSections) {
  LineText content;
  SetText(content,
          "!. head\n"            // 0
          "!CATEGORY=A \"a\"\n"  // 1
          "text\n"               // 2
          "!IF X\n"              // 3
          "!IF Y\n"              // 4
          "!ENDIF\n"             // 5
          "!ENDIF\n"             // 6
          "!PAGE 2\n"            // 7
          "two\n"                // 8
          "!CATEGORY=B\n"        // 9
          "!IF open\n"           // 10
          "b\n");                // 11
  const std::vector<FoldingRange> expected = {{1, 8}, {1, 6}, {3, 6}, {4, 5}, {7, 8}, {9, 11}};
  EXPECT_EQ(FoldingRanges(content), expected);
}

TEST(SourceScan, DescribesAttributesAndFindsTheNearestColour) {
  EXPECT_EQ(DescribeAttribute(30), "yellow on blue, 30 = 14 + 16 \u00d7 1");
  EXPECT_EQ(DescribeAttribute(7), "light gray on black, 7 = 7 + 16 \u00d7 0");
  // 158 - 128 = 30, so this is the first colour again with blinking added.
  EXPECT_EQ(DescribeAttribute(158), "yellow on blue, blinking, 158 = 14 + 16 \u00d7 1 + 128");
  EXPECT_EQ(DescribeAttribute(300), "300 is not a colour (0 to 255)");
  // The arguments are red, green and blue from 0 to 1. They need not match a PC colour exactly:
  // yellow has 1/3 blue, not 0.3.
  EXPECT_EQ(NearestPcColour(1.0, 1.0, 0.3), 14);
  EXPECT_EQ(NearestPcColour(0.0, 0.0, 0.6), 1);
  EXPECT_EQ(NearestPcColour(0.4, 0.4, 0.4), 8);
}

TEST(SourceScan, ShowsATextLineAsTheReaderSeesIt) {
  LineText content;
  SetText(content, "!!KIT=\"Corvil\"\n!!TAG=\"!!(KIT) help\"\n!!KIT=\"Other\"\n");
  std::map<std::string, std::string> memories;
  CollectMemories(content, memories);
  // TAG took the value KIT had when TAG was defined, so the later change of KIT does not reach it.
  EXPECT_EQ(memories.at("TAG"), "Corvil help");
  EXPECT_EQ(memories.at("KIT"), "Other");
  // Colour changes and link marks vanish and the link text stays. A memory without a value is left
  // as it was written.
  EXPECT_EQ(ReaderText("~C(30)Go~C(0) to ~(Keys,2)the keys~ of !!(TAG), !!(NONE)", memories),
            "Go to the keys of Corvil help, !!(NONE)");
  EXPECT_EQ(ReaderText("~(SPECIAL,247)[dir]Run~", memories), "Run");
}

}  // namespace
}  // namespace lsp
