// The help source language on its own: line kinds, numbers, directive arguments, defines, text
// memories and titles.
#include "compiler/language.h"

#include <gtest/gtest.h>

namespace compiler {
namespace {

// Matching ignores case, needs the "!" in the first column, and takes the keyword as a prefix, so
// "!ELSEWHERE" counts as Else and "!PAGES" as Page. Some keywords include the character after the
// word: "!DEFINE" without its space and "!END" without its dot are Unknown.
TEST(Language, ClassifiesLinesByKeywordPrefix) {
  struct Case {
    const char* line;
    LineKind kind;
  };
  const Case cases[] = {
      {"", LineKind::Text},
      {"plain text !PAGE", LineKind::Text},
      {" !PAGE 2", LineKind::Text},
      {"!if X", LineKind::If},
      {"!IF", LineKind::Unknown},  // no space: not !IF
      {"!IFX", LineKind::Unknown},
      {"!Else", LineKind::Else},
      {"!ELSEWHERE", LineKind::Else},
      {"!endif", LineKind::EndIf},
      {"!include a.hls", LineKind::Include},
      {"!Category=A", LineKind::Category},
      {"!END.", LineKind::End},
      {"!END", LineKind::Unknown},
      {"!define x", LineKind::Define},
      {"!DEFINE", LineKind::Unknown},
      {"!!A=\"x\"", LineKind::TextMemory},
      {"!!(A) starts a line", LineKind::TextMemory},
      {"!window 1 1 80 25", LineKind::Window},
      {"!colors 0 31", LineKind::Colors},
      {"!border 1", LineKind::Border},
      {"!PAGES", LineKind::Page},
      {"!overlay", LineKind::Overlay},
      {"!delay 100", LineKind::Delay},
      {"!autopage", LineKind::AutoPage},
      {"!. note", LineKind::Comment},
      {"!REMARK", LineKind::Comment},
      {"!", LineKind::Unknown},
      {"!COLOURS", LineKind::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ClassifyLine(c.line), c.kind);
  }
}

// Each call cuts the first word and the blanks around it off the front of the text, so repeated
// calls walk through a directive's arguments. A word that is not wholly a number yields 0 but is
// still consumed: "12x 3" gives 0 and leaves "3". A leading "$" means hexadecimal, so "$1F" is 31.
TEST(Language, TakesNumbersWordByWord) {
  struct Case {
    const char* text;
    int64_t value;
    const char* rest;
  };
  const Case cases[] = {
      {"  12 34", 12, "34"}, {"abc", 0, ""},       {"", 0, ""},       {"-5 x", -5, "x"},
      {"+7", 7, ""},         {"$1F 2", 31, "2"},   {"12x 3", 0, "3"}, {"$", 0, ""},
      {"-", 0, ""},          {"70000", 70000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    EXPECT_EQ(TakeWholeNumber(text), c.value);
    EXPECT_EQ(text, c.rest);
  }
  std::string wrap = "65537 -1";
  // Both calls consume the same string, so their order matters. 65537 is 0x10001, whose low 16
  // bits are 1; the next word shows that the result is signed.
  EXPECT_EQ(TakeNumber16(wrap), 1);
  EXPECT_EQ(TakeNumber16(wrap), -1);
}

// The stored value is the rounded square root of the argument, at least 2. The root of 110 is
// about 10.49 and gives 10, that of 111 about 10.54 and gives 11. "abc" reads as 0 and so ends at
// the minimum, while values below 0 or above 60000 are refused.
TEST(Language, DelayBecomesTheNearestRoot) {
  struct Case {
    const char* line;
    bool ok;
    uint8_t x;
  };
  const Case cases[] = {
      {"!DELAY 0", true, 2},       {"!DELAY 5", true, 2},    {"!DELAY 100", true, 10},
      {"!DELAY 110", true, 10},    {"!DELAY 111", true, 11}, {"!DELAY 60000", true, 245},
      {"!DELAY 60001", false, 0},  {"!DELAY -1", false, 0},  {"!DELAY abc", true, 2},
      {"!DELAY 131072", false, 0},  // not cut to 16 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    uint8_t x = 0;
    EXPECT_EQ(ParseDelayLine(c.line, x), c.ok);
    // The output is compared only on success; the 0 in the failing rows is not an expected result.
    if (c.ok) {
      EXPECT_EQ(x, c.x);
    }
  }
}

// The corners include the frame, so each pair must differ by at least 3: columns 10 to 13 leave 11
// and 12 inside, while 10 to 12 leave only 11. Missing arguments read as 0, which is off the
// screen. 257 passes as a left column because its low byte is 1.
TEST(Language, WindowNeedsAnInteriorOfTwoByTwo) {
  struct Case {
    const char* line;
    bool ok;
  };
  const Case cases[] = {
      {"!WINDOW 1 1 80 25", true},  {"!WINDOW 10 5 13 8", true},  {"!WINDOW 10 5 12 20", false},
      {"!WINDOW 10 5 20 7", false}, {"!WINDOW 0 1 80 25", false}, {"!WINDOW 1 1 81 25", false},
      {"!WINDOW 1 1 80 26", false}, {"!WINDOW", false},           {"!WINDOW 257 1 80 25", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Window w;
    EXPECT_EQ(ParseWindowLine(c.line, w), c.ok);
  }
  Window w;
  ASSERT_TRUE(ParseWindowLine("!Window 5 5 75 20", w));
  EXPECT_EQ(w, (Window{5, 5, 75, 20}));
}

TEST(Language, ColorsChangeOnlyNonZeroValues) {
  format::PageAttributes a = format::defaultPageAttributes;
  // The values are positional: the 0 holds the frame colour's place so that 31 reaches the text
  // colour. Attributes beyond the end of the list keep their values too.
  ParseColorsLine("!COLORS 0 31", a);
  format::PageAttributes expected = format::defaultPageAttributes;
  expected.textColour = 31;
  EXPECT_EQ(a, expected);
  ParseColorsLine("!COLORS 256 1 2 3 4 5 6 7 8", a);  // 256 keeps (low byte 0)
  EXPECT_EQ(a.frameColour, 0x17);
  EXPECT_EQ(a.textColour, 1);
  // The eighth argument lands here; the leading 256 uses up the first position even though it
  // changes nothing.
  EXPECT_EQ(a.monoCurrentLinkColour, 7);
  // 257 is 0x101, so only its low byte, 1, is returned.
  EXPECT_EQ(ParseBorderLine("!BORDER 257"), 1);
}

// Names are capitalised before they are checked and quoted in messages, while the title part stays
// as typed. Columns count from 0: 9 is just past "!CATEGORY", 10 just past the "=". Twelve
// characters are the longest name accepted.
TEST(Language, CategoryLinesAndTheirErrors) {
  struct Case {
    const char* line;
    const char* name;
    const char* title;
    const char* message;
    int column;
  };
  const Case cases[] = {
      {"!CATEGORY=Intro", "INTRO", "", "", 0},
      {"!Category =  help \"Help\" display=b", "HELP", "\"Help\" display=b", "", 0},
      {"!CATEGORY Intro", "", "", "!CATEGORY=... expected", 9},
      {"!CATEGORY=", "", "", "!CATEGORY= invalid name. Use A..Z,0..9", 10},
      {"!CATEGORY=a-b", "A-B", "", "!CATEGORY=A-B invalid name. Use A..Z,0..9", 10},
      {"!CATEGORY=special", "SPECIAL", "", "SPECIAL is a reserved word", 10},
      {"!CATEGORY=ABCDEFGHIJKLM", "ABCDEFGHIJKLM", "", "ABCDEFGHIJKLM : name too long", 10},
      {"!CATEGORY=ABCDEFGHIJKL", "ABCDEFGHIJKL", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CategoryLine parsed;
    SourceError error = ParseCategoryLine(c.line, parsed);
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(error.column, c.column);
    // The parsed fields are compared only when the line is accepted, so the names in the error
    // rows are not checked.
    if (!Failed(error)) {
      EXPECT_EQ(parsed.name, c.name);
      EXPECT_EQ(parsed.titlePart, c.title);
    }
  }
}

TEST(Language, DefinesAreCapitalsAndBounded) {
  DefineTable table;
  EXPECT_FALSE(Failed(DefineName("!DEFINE abc", table)));
  EXPECT_TRUE(IfCondition("!IF ABC", table));
  // Only the first word after the blanks is the condition; the rest of the line is ignored.
  EXPECT_TRUE(IfCondition("!IF   abc more", table));
  // The whole name must match: a prefix of a defined name does not count.
  EXPECT_FALSE(IfCondition("!IF ab", table));
  EXPECT_FALSE(IfCondition("!IF ", table));
  EXPECT_EQ(DefineName("!DEFINE ABCDEFGHI", table).message, "!define name too long");
  // ABC and N0 to N62 fill all 64 slots. The name refused above took none, or this loop would fail
  // on its last round.
  for (int i = 0; i < 63; ++i) {
    ASSERT_FALSE(Failed(DefineName("!DEFINE N" + std::to_string(i), table)));
  }
  EXPECT_FALSE(Failed(DefineName("!DEFINE abc", table)));  // already there: no new slot
  EXPECT_EQ(DefineName("!DEFINE ONEMORE", table).message, "Too many !define's");
}

TEST(Language, TextMemoryDefinitionsAndTheirErrors) {
  struct Case {
    const char* line;
    const char* message;
    ErrorCode code;
  };
  const Case cases[] = {
      {"!!A=\"one\"", "", ErrorCode::Ok},
      {"!!=\"x\"", "Text memory usage: !!name=\"text\"", ErrorCode::Syntax},
      {"!!A=x", "Text memory usage: !!name=\"text\"", ErrorCode::Syntax},
      {"!!A\"=x", "Text memory usage: !!name=\"text\"", ErrorCode::Syntax},
      {"!!A=\"x\x01\"", "^A, ^B not allowed in Text memory", ErrorCode::Syntax},
      {"!!A B=\"x\"", "A Binvalid name. Use A..Z,0..9", ErrorCode::Fatal},
      {"!!B=\"!!(NONE)\"", "Text memory NONE not defined", ErrorCode::Syntax},
      {"!!C=\"!!(\"", "!!(textmem) expected", ErrorCode::Syntax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh table for each row keeps definitions from leaking between rows; the row that refers
    // to NONE relies on it being undefined.
    TextMemoryTable table;
    SourceError error = DefineTextMemory(c.line, table);
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(error.code, c.code);
  }
  // Name, "=" and text hold at most 60 characters.
  TextMemoryTable table;
  // LONG is 4 characters, "=" is 1 and the text 55, which makes exactly 60; the quotes do not
  // count. One more "x" makes 61 and is refused.
  EXPECT_FALSE(Failed(DefineTextMemory("!!LONG=\"" + std::string(55, 'x') + "\"", table)));
  EXPECT_EQ(DefineTextMemory("!!LONG=\"" + std::string(56, 'x') + "\"", table).message,
            "Text memory definition too long");
  // LONG and M1 to M63 fill the 64 places. Redefining M1 still works in the full table because it
  // reuses its place, whereas M64 would need a 65th.
  for (int i = 1; i < 64; ++i) {
    ASSERT_FALSE(Failed(DefineTextMemory("!!M" + std::to_string(i) + "=\"x\"", table)));
  }
  EXPECT_FALSE(Failed(DefineTextMemory("!!M1=\"again\"", table)));
  EXPECT_EQ(DefineTextMemory("!!M64=\"x\"", table).message, "Too many text memories");
}

TEST(Language, TextMemoriesExpandOnceAndLaterDefinitionsWin) {
  TextMemoryTable table;
  // Blanks around the name are dropped, the name is stored in capitals, and whatever follows the
  // closing quote is ignored.
  ASSERT_FALSE(Failed(DefineTextMemory("!! kit =\"Corvil\" ignored", table)));
  // References are resolved when the memory is defined, so KIT has to exist first and FULL keeps
  // the expanded text. That is why redefining KIT below changes !!(KIT) but not !!(FULL).
  ASSERT_FALSE(Failed(DefineTextMemory("!!Full=\"The !!(KIT) kit\"", table)));
  // A "!!" without "(" is plain text, not a faulty reference.
  ASSERT_FALSE(Failed(DefineTextMemory("!!Raw=\"!!\"", table)));
  std::string out;
  ASSERT_FALSE(Failed(ExpandTextMemories("Use !!(full), not !!(Kit)!", table, out)));
  EXPECT_EQ(out, "Use The Corvil kit, not Corvil!");
  ASSERT_FALSE(Failed(DefineTextMemory("!!KIT=\"Other\"", table)));
  ASSERT_FALSE(Failed(ExpandTextMemories("!!(KIT) !!(FULL)", table, out)));
  EXPECT_EQ(out, "Other The Corvil kit");
  // Inserted text is not scanned again.
  ASSERT_FALSE(Failed(ExpandTextMemories("!!(RAW)(KIT)", table, out)));
  // RAW inserts "!!" directly before the literal "(KIT)", which together look like a reference yet
  // stay as they are.
  EXPECT_EQ(out, "!!(KIT)");
  // The column is p + 2, p counted in the part after the previous reference.
  EXPECT_EQ(ExpandTextMemories("ab!!(X)", table, out).column, 5);
  // "!!" stands at position 3 of "ab!!(X)", giving 5 as in the line before. Counted from the start
  // of the whole line it would be 12.
  EXPECT_EQ(ExpandTextMemories("!!(KIT)ab!!(X)", table, out).column, 5);
  EXPECT_EQ(ExpandTextMemories("x!!()", table, out).message, "!!(textmem) expected");
  std::string many;
  for (int i = 0; i < 20; ++i) many += "!!(FULL)";
  ASSERT_FALSE(Failed(ExpandTextMemories(many, table, out)));
  // FULL expands to 14 characters, so 20 references make 280; the result is cut to the limit
  // without an error.
  EXPECT_EQ(out.size(), maxLineLength);
}

// The first byte of a title is its effect: 1 for A up to 26 (0x1A) for Z, and 0 when DISPLAY= is
// absent or not followed by a letter. Even an empty title therefore holds one byte. DISPLAY= may
// stand before or after the quoted text.
TEST(Language, TitlesCarryTheirEffect) {
  struct Case {
    const char* text;
    // This must be a std::string: many expected titles begin with a zero byte, which would end a C
    // string at once.
    std::string title;
  };
  const Case cases[] = {
      {"", std::string(1, '\0')},
      {"\"Hello\"", std::string(1, '\0') + "Hello"},
      {"\"Hello\" DISPLAY=C", "\x03Hello"},
      {"display=z \"Hi\"", "\x1AHi"},
      {"\"DISPLAY=A\"", std::string(1, '\0') + "DISPLAY=A"},  // inside the title: no effect
      {"\"Open DISPLAY=B", "\x02Open DISPLAY=B"},             // unclosed: whole text searched
      {"DISPLAY=1 \"x\"", std::string(1, '\0') + "x"},
      {"!PAGE 2 DISPLAY=C", "\x03"},
      {"\"Kit: !!(K)\"", std::string(1, '\0') + "Kit: Corvil"},
  };
  TextMemoryTable table;
  ASSERT_FALSE(Failed(DefineTextMemory("!!K=\"Corvil\"", table)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string title;
    ASSERT_FALSE(Failed(ParseTitle(c.text, table, title)));
    EXPECT_EQ(title, c.title);
  }
}

// "~c" in either case becomes byte 2 and any other "~" byte 1. No "(" is needed after the letter,
// so the "C" of "~Cancel" is swallowed as part of the mark.
TEST(Language, TextLinesTurnTildesIntoMarks) {
  TextMemoryTable table;
  // The tilde in this memory must come out unchanged, which shows that marks are converted only in
  // the line's own text.
  ASSERT_FALSE(Failed(DefineTextMemory("!!T=\"a~b\"", table)));
  struct Case {
    const char* line;
    std::string out;
    const char* message;
    int column;
  };
  // Error columns count from 0. The whole line is searched for Ctrl-A before Ctrl-B: with byte 2
  // at 0 and byte 1 at 9, the error reported is Ctrl-A at 9.
  const Case cases[] = {
      {"~(A)x~ ~C(14)y~c(0)", "\x01(A)x\x01 \x02(14)y\x02(0)", "", 0},
      {"~(INDEX)Click~Cancel",
       "\x01(INDEX)Click\x02"
       "ancel",
       "", 0},
      {"memory !!(T)", "memory a~b", "", 0},
      {"bad \x01 here", "", "Ctrl-A not allowed in text", 4},
      {"bad \x02", "", "Ctrl-B not allowed in text", 4},
      {"\x02 before \x01", "", "Ctrl-A not allowed in text", 9},
      {"0123456789abcdef~(A)~", "0123456789abcdef\x01(A)\x01", "", 0},
      {"0123456789abcdefghi~c(1)", "0123456789abcdefghi\x02(1)", "", 0},
      {"0123456789abcdefghijk\x02", "", "Ctrl-B not allowed in text", 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string out;
    SourceError error = ConvertTextLine(c.line, table, out);
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(error.column, c.column);
    if (!Failed(error)) {
      EXPECT_EQ(out, c.out);
    }
  }
}

}  // namespace
}  // namespace compiler
