// The editor's commands as tables: a text with the cursor (and block) marked, the keys typed,
// and the text, cursor and block afterwards.
#include <string>

#include "tests/editor/editor_fixture.h"

namespace {

using editortest::EditorFixture;

// One table row. RunTable feeds before to Load, keys to Run, and compares after with what Marked
// builds from the finished component, so before and after share one notation.
struct CommandCase {
  const char* name;
  // A row without "|" starts with the cursor at offset 0. The marker characters are taken out
  // while parsing, so a text cannot contain them itself.
  const char* before;  // "|" cursor, "[" "]" block (shown)
  const char* keys;    // key script
  // Marked writes "[" first, then "]", then "|" when they share an offset, so an expected text
  // must use that order: "a[bc]|d", not "a[bc|]d". An empty block that is still shown appears as
  // "[]", and a hidden block leaves no brackets at all.
  const char* after;
};

class EditorCommands : public EditorFixture {
 protected:
  // Runs each row on a component of its own, so that toggles such as insert mode or auto-indent,
  // markers and block ends from one row cannot reach the next.
  void RunTable(const CommandCase* cases, std::size_t count, uint16_t stateFlags = 3) {
    for (std::size_t i = 0; i < count; ++i) {
      const CommandCase& c = cases[i];
      SCOPED_TRACE(c.name);
      // GoogleTest has already called SetUp before the test body, so the live component is
      // released first and then set up again. The component of the last row is released by the
      // framework's own TearDown.
      TearDown();
      SetUp();
      // This must come before Load, which ORs the block-shown flag into stateFlags when the row
      // marks a block. Assigning afterwards would overwrite that flag.
      control.stateFlags = stateFlags;
      Load(c.before);
      Run(c.keys);
      // A failed row does not stop the loop; the trace above names the row in the failure message.
      EXPECT_EQ(Marked(), c.after);
    }
  }
};

// Lines "L1" .. "Ln", each ended by CR LF but the last.
std::string Lines(int n) {
  // Lines(3) gives "L1\r\nL2\r\nL3". With no line end after the last line, line n is really the
  // last one and no empty line follows it; n below 1 gives an empty text.
  std::string t;
  for (int i = 1; i <= n; ++i) {
    t += "L" + std::to_string(i);
    if (i < n) t += "\r\n";
  }
  return t;
}

// Columns count from 1 and a TAB reaches to the next stop, so the character after a leading TAB
// stands at column 9. The cursor may stand beyond a line's end: from "ab|" two steps right lead to
// column 5, and going down to "abcdef" lands after "abcd". The rows that type on the last line
// before jumping to the end of the text check that the jump counts the character just typed.
TEST_F(EditorCommands, CursorMovement) {
  const CommandCase cases[] = {
      {"1 left", "ab|c", "<Left>", "a|bc"},
      {"1 ^S at column 1", "|abc", "<C-s>", "|abc"},
      {"1 left skips a tab cover", "\t|x", "<Left>", "|\tx"},
      {"2 right over a TAB at column 1 lands on column 9", "|\tx", "<C-d>", "\t|x"},
      {"2 right beyond the end, then down keeps the column", "ab|\r\nabcdef",
       "<Right><Right><Down>", "ab\r\nabcd|ef"},
      {"3 word left to the word start", "foo bar|", "<C-Left>", "foo |bar"},
      {"3 word left over blanks", "foo |bar", "<C-a>", "|foo bar"},
      {"3 word left at column 1 goes after the last non-blank above (trailing blanks of a "
       "visited line go)",
       "ab  \r\n|cd", "<C-a>", "ab|\r\ncd"},
      {"3 word left on the first line at column 1", "|ab", "<C-a>", "|ab"},
      {"4 word right", "|foo, bar", "<C-Right>", "foo, |bar"},
      {"4 word right with no further word stops at the end", "foo |bar", "<C-f>", "foo bar|"},
      {"4 word right at the end goes to the next line's first word", "foo|\r\n  x", "<C-f>",
       "foo\r\n  |x"},
      {"4 word right at the end of the last line", "foo|", "<C-f>", "foo|"},
      {"5 up keeps the column", "abcd\r\nab|", "<Up>", "ab|cd\r\nab"},
      {"5 ^E on the first line", "a|b", "<C-e>", "a|b"},
      {"6 down", "a|b\r\ncd", "<C-x>", "ab\r\nc|d"},
      {"6 down on the last line", "a|b", "<Down>", "a|b"},
      {"11 home", "abc|", "<Home>", "|abc"},
      {"11 ^Q small s is ^Q ^S", "abc|", "<C-q>s", "|abc"},
      {"12 end", "|abc  x", "<End>", "abc  x|"},
      {"12 ^Q ^D", "|abc", "<C-q><C-d>", "abc|"},
      {"15 start of text", "a\r\nb|c", "<C-PgUp>", "|a\r\nbc"},
      {"15 ^Q ^R", "a\r\nb|c", "<C-q><C-r>", "|a\r\nbc"},
      {"16 end of text", "|a\r\nbc", "<C-PgDn>", "a\r\nbc|"},
      {"16 ^Q ^C", "|a\r\nbc", "<C-q>c", "a\r\nbc|"},
      {"16 end of text after typing on the last line", "|a\r\nbc", "<C-q><C-c>5<Home><C-PgDn>X",
       "a\r\nbc5X|"},
      {"16 ^Q ^C after typing on the last line", "|a\r\nbc", "<C-PgDn>5<Home><C-q><C-c>X",
       "a\r\nbc5X|"},
      {"a lone LF ends a line when moving", "ab\ncd|", "<Up>", "ab|\ncd"},
  };
  RunTable(cases, std::size(cases));
}

// The rows at line ends show which keys may join lines: Del stops there, while Backspace at column
// 1 and ^T at the end do join. Blanks are filled in only when something is put beyond the end:
// "ab|" with two steps right and "x" gives "ab  x", with columns 3 and 4 as the fill.
TEST_F(EditorCommands, EditingInsideALine) {
  const CommandCase cases[] = {
      {"typing inserts", "ab|c", "XY", "abXY|c"},
      {"28 Ins: overwrite", "ab|cd", "<Ins>XY", "abXY|"},
      {"28 ^V twice is insert again", "ab|cd", "<C-v><C-v>X", "abX|cd"},
      {"typing beyond the end fills with blanks", "ab|", "<Right><Right>x", "ab  x|"},
      {"typing before a TAB keeps the tab stop", "|\tx", "ab", "ab|\tx"},
      {"33 Del", "a|bc", "<Del>", "a|c"},
      {"33 ^G removes a TAB with its cover", "a|\tb", "<C-g>", "a|b"},
      {"33 Del at the end never joins", "ab|\r\ncd", "<Del>", "ab|\r\ncd"},
      {"34 Backspace", "ab|c", "<BS>", "a|c"},
      {"34 DEL inside a tab cover removes the TAB", "a\t|b", "<C-BS>", "a|b"},
      {"34 Backspace at column 1 joins the line above", "ab\r\n|cd", "<BS>", "ab|cd"},
      {"34 Backspace on the first line at column 1", "|ab", "<BS>", "|ab"},
      {"32 ^T on a word deletes to its end", "a |foo bar", "<C-t>", "a | bar"},
      {"32 ^T on blanks deletes only the blanks", "foo|   bar", "<C-t>", "foo|bar"},
      {"32 ^T on another delimiter deletes it", "a|,,b", "<C-t>", "a|,b"},
      {"32 ^T at the end of a line joins the next line", "ab|\r\ncd", "<C-t>", "ab|cd"},
      {"32 ^T beyond the end fills blanks up to the cursor", "ab|\r\ncd", "<Right><Right><C-t>",
       "ab  |cd"},
      {"32 ^T at the end of the last line", "ab|", "<C-t>", "ab|"},
      {"31 ^Q ^Y deletes to the end of the line", "ab|cd\r\nx", "<C-q><C-y>", "ab|\r\nx"},
      {"30 ^Y deletes the line", "ab\r\nc|d\r\nef", "<C-y>", "ab\r\n|ef"},
      {"30 ^Y on the last line leaves it empty", "ab\r\nc|d", "<C-y>", "ab\r\n|"},
      {"58 ^Q ^L restores the line", "ab|", "XYZ<C-q><C-l>", "ab|"},
      {"62 ^P inserts a control key", "a|b", "<C-p><C-b>", "a\x02|b"},
      {"62 ^P with a blank inserts nothing", "a|b", "<C-p> ", "a|b"},
  };
  RunTable(cases, std::size(cases));
}

TEST_F(EditorCommands, NewLinesAndTabs) {
  const CommandCase cases[] = {
      {"0 Enter splits", "ab|cd", "<Enter>", "ab\r\n|cd"},
      {"0 ^M beyond the end splits at the end", "ab|\r\nx", "<Right><Right><C-m>", "ab\r\n|\r\nx"},
      {"0 auto-indent under four blanks", "    abc|", "<Enter>x", "    abc\r\n    x|"},
      {"0 auto-indent under a TAB inserts nothing", "\tabc|", "<Enter>x", "\tabc\r\nx|"},
      {"52 ^Q ^I turns auto-indent off", "    abc|", "<C-q><C-i><Enter>x", "    abc\r\nx|"},
      {"0 overwrite: Enter moves to the next line's column 1", "ab|c\r\nde", "<Ins><Enter>",
       "abc\r\n|de"},
      {"0 overwrite: Enter on the last line only goes to column 1", "ab|c", "<Ins><Enter>", "|abc"},
      {"29 ^N breaks the line, the cursor stays", "ab|cd", "<C-n>", "ab|\r\ncd"},
      {"51 smart tab to the next word above", "ab  cd\r\n|x", "<Tab>", "ab  cd\r\n    |x"},
      {"51 smart tab on the first line does nothing", "|x", "<Tab>", "|x"},
      {"51 overwrite: smart tab only moves", "ab  cd\r\n|xyzwv", "<Ins><Tab>", "ab  cd\r\nxyzw|v"},
      {"53 ^O ^T: Tab inserts a TAB", "a|b", "<C-o><C-t><Tab>", "a\t|b"},
  };
  RunTable(cases, std::size(cases));
}

// After a copy or a move the block marks the new place and the cursor stands at its first
// character. Filling blanks shifts a block that lies behind the cursor: with "x|\r\n[ab]" and
// three steps right, three blanks go in and the block moves from offsets 3..5 to 6..8 before its
// characters are taken. Copying or moving with the cursor inside the block leaves the text as it
// is, and a hidden block is not deleted.
TEST_F(EditorCommands, BlocksAndMarkers) {
  const CommandCase cases[] = {
      {"35 ^K ^B and 36 ^K ^K mark the block", "a|bcd", "<C-k><C-b><Right><Right><C-k>k",
       "a[bc]|d"},
      {"^K b: a letter after ^K counts as its control key", "a|bcd", "<C-k>b<Right><C-k>K",
       "a[b]|cd"},
      {"37 ^K ^T marks the word at the cursor", "one tw|o three", "<C-k><C-t>", "one [|two] three"},
      {"37 ^K ^T on blanks marks the word before the cursor", "one |  two", "<C-k>t",
       "[|one]   two"},
      {"38 ^K ^H hides the block", "[ab]|", "<C-k><C-h>", "ab|"},
      {"43 ^K ^C copies at the block's first character", "x[|ab]y", "<C-k><C-c>", "x[|ab]aby"},
      {"43 ^K ^C inside the block does nothing", "x[a|b]y", "<C-k><C-c>", "x[a|b]y"},
      {"43 ^K ^C past the end of the block's first line does nothing", "|[\r\nab]",
       "<Right><Right><C-k><C-c>", "[|\r\nab]"},
      {"44 ^K ^V past the end of the block's first line does nothing", "a|b[\r\ncd]",
       "<Right><Right><Right><C-k><C-v>", "ab[|\r\ncd]"},
      {"43 ^K ^C after the block", "[ab]x|y", "<C-k>c", "abx[|ab]y"},
      {"43 ^K ^C beyond the end of a line fills blanks", "[ab]\r\nx|", "<Right><Right><C-k>c",
       "ab\r\nx  [|ab]"},
      {"43 ^K ^C: blanks filled in move a block behind the cursor", "x|\r\n[ab]",
       "<Right><Right><Right><C-k>c", "x   [|ab]\r\nab"},
      {"44 ^K ^V: the same for a move", "x|\r\n[ab]", "<Right><Right><Right><C-k>v",
       "x   [|ab]\r\n"},
      {"44 ^K ^V moves the block", "[ab]xy|z", "<C-k><C-v>", "xy[|ab]z"},
      {"44 ^K ^V moves it backwards", "x|y[ab]z", "<C-k>v", "x[|ab]yz"},
      {"45 ^K ^Y deletes the block; the cursor keeps its column on the block's line",
       "a[bc\r\nd]e\r\nf|g", "<C-k><C-y>", "[]a|e\r\nfg"},
      {"45 ^K ^Y with the block hidden", "a[b]c|", "<C-k><C-h><C-k><C-y>", "abc|"},
      {"45 ^K ^Y: the block's line loses its trailing blanks first, and only the block goes",
       "ab [ \r\ncd]ef\r\ng|h", "<C-k><C-y>", "[]a|bef\r\ngh"},
      {"21 ^Q ^B goes to the block begin", "a[bc]d|", "<C-q><C-b>", "a[|bc]d"},
      {"22 ^Q ^K goes to the block end", "|a[bc]d", "<C-q><C-k>", "a[bc]|d"},
      {"21 ^Q ^B after typing above the block", "|ab\r\n[cd]", "XY<C-q><C-b>", "XYab\r\n[|cd]"},
      {"22 ^Q ^K after typing above the block", "|ab\r\n[cd]", "XY<C-q><C-k>", "XYab\r\n[cd]|"},
      {"25 ^Q 1 after typing above the marker", "|abc\r\ndef\r\n",
       "<Down><Right><C-k>1<Up>Z<C-q>1X", "aZbc\r\ndX|ef\r\n"},
      {"39, 24 ^K 0 and ^Q 0", "a|bc\r\nde", "<C-k>0<Down><C-q>0", "a|bc\r\nde"},
      {"42, 27 ^K 3 and ^Q 3", "abc|\r\nde", "<C-k>3<C-q><C-r><C-q>3", "abc|\r\nde"},
      {"23 ^Q ^P returns to the previous position", "a|b\r\ncd", "<C-q><C-c><C-q><C-p>",
       "a|b\r\ncd"},
      {"23 ^Q ^P twice goes back again", "a|b\r\ncd", "<C-q><C-c><C-q><C-p><C-q><C-p>",
       "ab\r\ncd|"},
      {"^K then Esc drops both keys", "a|b", "<C-k><Esc>x", "ax|b"},
  };
  RunTable(cases, std::size(cases));
}

// The code is the index of the key in the HostExitKeys table, counted from 0: ^K ^Q and ^K ^S are
// 0 and 1, F1 to F10 are 2 to 11, Alt-F1 to Alt-F10 are 12 to 21, Alt-A to Alt-Z are 22 to 47, and
// Esc is 48. Alt-E is therefore 22 + 4 = 26. ^K ^D is not in that table and gives -1. Changing the
// order of the table changes these numbers.
TEST_F(EditorCommands, ExitCodes) {
  struct ExitCase {
    const char* keys;
    int code;
  } cases[] = {
      {"<Esc>", 48}, {"<C-k><C-q>", 0}, {"<C-k>s", 1}, {"<F1>", 2},   {"<F7>", 8},
      {"<F8>", 9},   {"<A-F2>", 13},    {"<A-e>", 26}, {"<A-x>", 45}, {"<C-k><C-d>", -1},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.keys);
    // One component serves all these cases; Load resets it between runs.
    Load("a|b");
    EXPECT_EQ(Run(c.keys), c.code);
  }
}

TEST_F(EditorCommands, MarkersMoveWithTheText) {
  Load("ab|cd\r\nef");
  // Marker 1 is set at offset 2. The two characters typed before it on the same line push it to 4,
  // while the Z typed on the line below must leave it alone.
  Run("<C-k>1<Home>XY<Down><Home>Z");
  EXPECT_EQ(Text(), "XYabcd\r\nZef");
  EXPECT_EQ(editor::EditorMarker(1), 4);  // still before "cd"
}

TEST_F(EditorCommands, ScrollingAndPages) {
  // 24 rows: status row and 23 text rows, the cursor on rows 1 to 22.
  const std::string text = Lines(60);
  struct PageCase {
    const char* name;
    const char* keys;
    int line;  // the cursor's line afterwards
  } cases[] = {
      {"10 PgDn moves 22 lines", "<PgDn>", 23},
      {"10 ^C twice", "<C-c><C-c>", 45},
      {"9 PgUp after PgDn", "<PgDn><PgDn><PgUp>", 23},
      {"9 ^R at the top stays", "<C-r>", 1},
      {"10 PgDn stops at the last line", "<PgDn><PgDn><PgDn><PgDn>", 60},
      {"8 ^Z at the top row takes the cursor down", "<C-z>", 2},
      {"7 ^W with the first line shown does nothing", "<C-w>", 1},
      {"7 ^W after a page down keeps the cursor line", "<PgDn><C-w>", 23},
      {"14 ^Q ^X bottom of the window", "<C-q><C-x>", 22},
      {"13 ^Q ^E top of the window", "<PgDn><C-q><C-e>", 23},
      {"14 Ctrl-End after a page down", "<PgDn><C-End>", 44},
      {"6 down from row 22 scrolls", "<C-q><C-x><Down><C-q><C-e>", 2},
  };
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Load(text);
    Run(c.keys);
    const std::string after = Text().substr(0, control.cursorOffset);
    int line = 1;
    for (char ch : after) line += ch == '\n';
    EXPECT_EQ(line, c.line);
  }
}

// 248 characters is the longest line left whole. At 249 the line is cut after 242 characters and
// the remaining 7 form the next line; only a CR LF is added and no character is lost.
TEST_F(EditorCommands, LongLinesAreSplitAtColumn243) {
  struct LongCase {
    int length;
    bool split;
  } cases[] = {{248, false}, {249, true}};
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.length);
    TearDown();
    SetUp();
    const std::string line(static_cast<std::size_t>(c.length), 'a');
    Load(line);
    Run("<Esc>");  // the message waits for Esc
    if (c.split) {
      EXPECT_EQ(Text(), std::string(242, 'a') + "\r\n" + std::string(7, 'a'));
    } else {
      EXPECT_EQ(Text(), line);
    }
  }
}

// The cursor starts at column 248, where "x" still fits. That brings it to column 249, where "y"
// and "z" are dropped, so typing cannot produce a line longer than the 248 characters that a run
// leaves unsplit.
TEST_F(EditorCommands, TypingStopsAtColumn249) {
  Load(std::string(247, 'a') + "|");
  Run("xyz");
  EXPECT_EQ(Text(), std::string(247, 'a') + "x");
}

TEST_F(EditorCommands, SpaceChecks) {
  // 499 bytes free during the run (the appended CR counts): typing one character warns.
  const uint16_t cap = control.capacity;
  // The free space is the capacity less the text and one byte for the CR: 500 - 1 = 499 here, and
  // 498 once "x" is in, which is the number the warning must show.
  Load(editortest::ShortLines(cap - 500u) + "|");
  Run("x<dump>");
  EXPECT_EQ(Text().size(), cap - 499u);
  // This must be an ASSERT, because the next line indexes dumps[0] and an empty vector has no such
  // element.
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_NE(dumps[0].find("WARNING: 498 byte(s) left"), std::string::npos);
  // Run appends to dumps and neither SetUp nor TearDown empties it, so without this the size check
  // below would count the first screen as well.
  dumps.clear();

  // A full text: nothing more goes in, and the text is unchanged.
  TearDown();
  SetUp();
  // The CR LF brings the length to exactly the capacity, with the cursor at the very end of the
  // text.
  const std::string full = editortest::ShortLines(cap - 2u) + "\r\n";
  Load(full + "|");
  // The screen is taken while the error is still showing; the Esc after it answers the message.
  Run("x<dump><Esc>");
  // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of nearly the full
  // capacity.
  EXPECT_TRUE(Text() == full);
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_NE(dumps[0].find("ERROR: Out of space. Press <ESC>"), std::string::npos);
}

// A column beyond the line's end lasts only within a run. Between runs just the offset is kept,
// here 3, the end of "abc", so the "z" of the second run follows directly, whereas typing it in
// the first run would have put three blanks before it.
TEST_F(EditorCommands, CursorBeyondTheEndIsKeptAsTheLineEnd) {
  Load("abc|\r\nx");
  Run("<Right><Right><Right>");
  EXPECT_EQ(control.cursorOffset, 3);
  Run("z");
  EXPECT_EQ(Text(), "abcz\r\nx");
}

TEST_F(EditorCommands, TheTextEndsWithCtrlZAfterARun) {
  Load("ab|");
  Run("c");
  EXPECT_EQ(Text(), "abc");
  // Load puts a 0 behind the text, so finding ^Z there shows that the run wrote it. The mark lies
  // at textLength, outside the text that Text returns.
  EXPECT_EQ(control.textStart[control.textLength], 0x1A);
  EXPECT_TRUE(editor::TextModified(control));
}

}  // namespace

namespace {
// The window's first text row after a command.
std::string FirstTextRow() {
  // Screen rows are separated by "\n" and the status row is the first, so the text row begins
  // after the first "\n" and ends before the second.
  const std::string screen = testsupport::ScreenNow();
  const std::size_t from = screen.find('\n') + 1;
  return screen.substr(from, screen.find('\n', from) - from);
}
}  // namespace

// The move takes out text both above and below the first shown line, so the offset kept for that
// line no longer fits the text. The window must end up starting at a real line start, not in the
// middle of a line.
TEST_F(EditorCommands, MovingABlockThatHoldsTheFirstShownLine) {
  // The block runs from inside line 5 to inside line 40; a page down shows line 23 first, and
  // the cursor goes to the window's bottom, line 44. ^K ^V moves the block there.
  std::string text = Lines(60);
  // The CR in the search text makes it match the whole line name, so "L5\r" cannot match "L50".
  // The block begins between "L" and "5" and ends between "L4" and "0", so the move joins the
  // remains of both lines into "L0".
  const auto begin = static_cast<uint16_t>(text.find("L5\r") + 1);
  const auto end = static_cast<uint16_t>(text.find("L40\r") + 2);
  Load(text);
  // The block ends are set after Load, in the same way Load sets marked ones, since Load resets
  // the component before it applies the marks.
  control.blockBegin = begin;
  control.blockEnd = end;
  control.stateFlags |= editor::stateBlockShown;
  Run("<PgDn><C-q><C-x><C-k><C-v><Esc>");
  // The first shown row starts a line of the text as it now stands.
  const std::string now = Text();
  const std::string row = FirstTextRow();
  // The row is padded with blanks up to the window's width; the line names hold none, so cutting
  // at the first blank leaves the line's text.
  const std::string first = row.substr(0, row.find(' '));
  const std::size_t at = now.find(first);
  ASSERT_NE(at, std::string::npos) << row;
  // A match at offset 0 has no character before it and counts as a line start; testing that first
  // also keeps now[at - 1] inside the string.
  EXPECT_TRUE(at == 0 || now[at - 1] == '\n') << row;
}

// Lines ended by a lone LF are lines like the others and keep their LF when changed; a split
// gives both parts the line end of the line split, and the last line takes that of the line
// above it.
TEST_F(EditorCommands, LinesEndedByALoneLineFeed) {
  // In "ab\nc|d" the last line has no line end of its own, so Enter uses the LF of the line above,
  // even though the other tables expect CR LF. A single line such as "a|b" has nothing above it
  // and gets CR LF. In the mixed text "ab|\r\ncd\n" the split line's own CR LF decides, not the LF
  // further down.
  const CommandCase cases[] = {
      {"down over a lone LF keeps the column", "a|b\ncd", "<Down>", "ab\nc|d"},
      {"up from the line after one", "ab\nc|d", "<Up>", "a|b\ncd"},
      {"an edited line keeps its LF", "a|b\ncd", "X", "aX|b\ncd"},
      {"a visited line keeps its LF", "a|b\ncd", "<End><Home><Down>", "ab\n|cd"},
      {"^Y removes the line with its LF", "ab\nc|d\nef", "<C-y>", "ab\n|ef"},
      {"^T at the end joins over the LF", "ab|\ncd", "<C-t>", "ab|cd"},
      {"Backspace at column 1 joins", "ab\n|cd", "<BS>", "ab|cd"},
      {"Enter splits with LF", "ab|\ncd", "<Enter>", "ab\n|\ncd"},
      {"Enter splits a CR LF line with CR LF", "ab|\r\ncd\n", "<Enter>", "ab\r\n|\r\ncd\n"},
      {"the last line splits as the one above", "ab\nc|d", "<Enter>", "ab\nc\n|d"},
      {"the last line after CR LF lines", "ab\r\nc|d", "<Enter>", "ab\r\nc\r\n|d"},
      {"a text of one line splits with CR LF", "a|b", "<Enter>", "a\r\n|b"},
      {"an empty last line after an LF line", "ab\n|", "x<Enter>", "ab\nx\n|"},
  };
  RunTable(cases, std::size(cases));
}
