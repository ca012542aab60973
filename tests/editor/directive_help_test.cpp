// The directive help rows, the source line renderer, the line under the cursor and the lock
// indicators.
#include "editor/directive_help.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "editor/editor_shell.h"
#include "platform/platform.h"
#include "support/golden.h"

namespace editor {
namespace {

// Attributes as letters: T text (colour 1), L link (colour 4), D directive (colour 2),
// H help rows (colour 10), . the blank screen (0x07).
char Letter(uint8_t attribute) {
  switch (attribute) {
    case 0x02:
      return 'T';
    case 0x1E:
      return 'L';
    case 0x07:
      return '.';
    case 0x74:
      return 'H';
    case 0x0F:
      return 'D';
    default:
      // An attribute outside the known five becomes '?', which no expected string contains, so a
      // stray colour fails the comparison.
      return '?';
  }
}

// Character i of the result is screen column i + 1, and the result is always 80 letters long.
std::string Attributes(int row) {
  std::string letters;
  for (int column = 1; column <= 80; ++column)
    letters += Letter(testsupport::ScreenAttr(column, row));
  return letters;
}

// Applied to both the expected and the drawn letters, so the number of untouched cells at the
// right end need not match. Leading dots stay and are compared.
std::string Trim(std::string text) {
  while (!text.empty() && (text.back() == '.' || text.back() == ' ')) text.pop_back();
  return text;
}

class DirectiveHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartKeys("");
    console::ResetConsole();
    ResetShell();
    // Letter decodes exactly these values, so a change here needs the same change there. 0x0C and
    // 0x03 have no letter and would show as '?'.
    Shell().colours = ShellColours{0x02, 0x0F, 0x0C, 0x1E, 0x03, 0x74};
  }
};

TEST_F(DirectiveHelpTest, FindsTheFirstNameThatIsAPrefix) {
  struct Case {
    const char* line;
    const char* name;  // nullptr: the list of valid commands
  };
  // The table name must be a prefix of what follows the '!', in either case: "!REMARK" finds REM,
  // while "!INCL" is shorter than INCLUDE and finds nothing.
  const Case cases[] = {
      {"!INCLUDE part", "INCLUDE"},
      {"!include", "INCLUDE"},
      {"!INCL", nullptr},
      {"!XYZ", nullptr},
      {"!!Name=\"x\"", "!"},
      {"!. note", "."},
      {"!REMARK", "REM"},
      {"!ENDIF", "ENDIF"},
      {"!END.", "END."},
      {"!ELSEWHERE", "ELSE"},
      {"!IFX", "IF"},
      {"!PAGES 2", "PAGE"},
      {"!", nullptr},
      {"text", nullptr},
      {"!CATEGORY=A", "CATEGORY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const int found = FindDirectiveHelp(c.line);
    if (c.name == nullptr) {
      EXPECT_EQ(found, -1);
    } else {
      // Must stop the test here: a -1 cast to size_t would index far outside the table.
      ASSERT_GE(found, 0);
      EXPECT_STREQ(directiveHelpTable[static_cast<std::size_t>(found)].name, c.name);
    }
  }
}

TEST_F(DirectiveHelpTest, RendersLinesAsTheViewerShowsThem) {
  struct Case {
    const char* name;
    bool framed;
    const char* line;
    int row;
    std::string text;   // the drawing row, trailing blanks cut
    std::string attrs;  // its attributes, trailing blanks of the screen cut
  };
  const std::string longLine(100, 'w');
  // Framed text starts in column 2 and full screen text in column 1; both end at column 79. An
  // unclosed link colours the rest of its row: "x~(A)yz" gives one T, two L for "yz", then 75 more
  // L.
  const Case cases[] = {
      {"link with a hidden part", true, "~(Index,2)[x]See the index~ now", 0, " See the index now",
       "HLLLLLLLLLLLLLTTTT" + std::string(62, 'H')},
      {"colour change left out", true, "a~C(14)b~c(1,2)c", 0, " abc",
       "HTTT" + std::string(76, 'H')},
      {"link to the end of the line", true, "x~(A)yz", 5, " xyz",
       ".TLL" + std::string(76, 'L').substr(0, 75) + "."},
      {"link without its parenthesis", true, "ab~(A", 5, " ab", ".TT" + std::string(76, 'L') + "."},
      {"empty brackets are text", true, "~(A)[]t~", 5, " []t", ".LLL" + std::string(75, 'D') + "."},
      {"directive in the preview", true, "!PAGE 2", 5, " !PAGE 2",
       "." + std::string(77, 'D') + ".."},
      {"full screen text", false, "abc", 7, "abc", "TTT" + std::string(76, 'D') + "."},
      {"full screen directive", false, "!REM x", 7, "!REM x", std::string(79, 'D') + "."},
      {"long line cut at column 79", true, longLine.c_str(), 5, " " + std::string(78, 'w'),
       "." + std::string(78, 'T') + "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Blanks the screen between cases. Several draw on row 5, and the cells a case leaves alone
    // are expected to be blank.
    testsupport::StartKeys("");
    Shell().windowed = c.framed;
    DirectiveRenderer(c.line, c.row);
    // Row 0 asks for the help area, where the rendered line lands on row 23, between the heading
    // on row 22 and the ruler on row 24.
    const int r = c.row == 0 ? 23 : c.row;
    std::string text = testsupport::ScreenRowText(r);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(Trim(Attributes(r)), Trim(c.attrs));
  }
}

TEST_F(DirectiveHelpTest, HelpRowsOnlyInTheFramedLayout) {
  Shell().windowed = true;
  DirectiveRenderer("plain", 0);
  EXPECT_EQ(testsupport::ScreenRowText(22).substr(0, 21), " In-text directives: ");
  EXPECT_EQ(testsupport::ScreenRowText(24).substr(0, 12), " ....+....1.");
  EXPECT_EQ(Attributes(22), std::string(80, 'H'));
  // A directive line with row 0 draws nothing: the idle work writes its help instead.
  testsupport::StartKeys("");
  DirectiveRenderer("!PAGE 2", 0);
  EXPECT_EQ(testsupport::ScreenRowText(23), std::string(80, ' '));
  Shell().windowed = false;
  DirectiveRenderer("plain", 0);
  // Row 22 is still blank from the restart above, so this covers both the directive call and the
  // full screen call.
  EXPECT_EQ(testsupport::ScreenRowText(22), std::string(80, ' '));
}

class IdleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartKeys("");
    console::ResetConsole();
    ResetShell();
    dir_ = testsupport::EnterTempDir();
    // Offsets used below: "one" starts at 0, "!PAGE 2" at 5, "three" at 14, and the text ends at
    // 21.
    testsupport::WriteHostFile(dir_.path + "/t.hls", "one\r\n!PAGE 2\r\nthree\r\n");
    StartEditorShell("t.hls");
  }
  void TearDown() override {
    ResetShell();
    testsupport::LeaveTempDir(dir_);
  }
  testsupport::TempDir dir_;
};

TEST_F(IdleTest, LockIndicatorsAtOnceClockWhenDue) {
  ResetIdle();
  // A zero counter and a fresh update time keep the clock from being due, so the first calls can
  // draw only the indicators.
  Idle().idleCounter = 0;
  Idle().lastUpdateMs = platform::Milliseconds();
  // Keyboard flag bits: 0x40 is Caps Lock, 0x20 Num Lock, 0x10 Scroll Lock. Each indicator has its
  // own place in columns 72 to 79, and one that is off is blanked again.
  EditorIdle(1, 0x40 | 0x10);
  EXPECT_EQ(testsupport::ScreenRowText(25).substr(71, 8), "CL    SL");
  EXPECT_EQ(testsupport::ScreenRowText(25).substr(64, 7), std::string(7, ' '));  // no clock yet
  EditorIdle(1, 0x20);
  EXPECT_EQ(testsupport::ScreenRowText(25).substr(71, 8), "   NL   ");
  PrimeIdle();
  EditorIdle(0, 0);
  EditorIdle(0, 0);  // the second poll after priming draws the clock
  EXPECT_EQ(testsupport::ScreenRowText(25).substr(64, 7), " 12:00 ");
}

TEST_F(IdleTest, CurrentLineTextFollowsTheCursor) {
  struct Case {
    uint16_t offset;
    const char* line;
  };
  // A cursor on the CR still belongs to its line (3 and 12); at the end of the text, after the
  // last CR LF, the line is empty.
  const Case cases[] = {{0, "one"},      {3, "one"},    {5, "!PAGE 2"},
                        {12, "!PAGE 2"}, {14, "three"}, {21, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    Shell().control.cursorOffset = c.offset;
    EXPECT_EQ(CurrentLineText(), c.line);
  }
}

// The first wait lets the idle work write the help for "!PAGE 2"; the second gives it the chance
// to overwrite those rows while the prompt is open. Alt-R ends the run with code 39.
TEST_F(IdleTest, HelpRowsKeepTheirContentWhileAPromptIsOpen) {
  // The editor's find prompt holds the cursor on the status row: the help rows stay as they are.
  testsupport::StartKeys("<Down><wait 200><Right><dump><C-q><C-f><wait 200>x<dump><Esc><Esc><A-r>");
  EXPECT_EQ(RunEditor("", " T "), 39);
  const auto dumps = platform::TakeScriptDumps();
  // Both dumps are indexed below, so fewer must end the test; more are allowed, as a used-up
  // script also dumps its last screen.
  ASSERT_GE(dumps.size(), 2u);
  // Cuts out row r, counted from 1, by skipping r - 1 line ends.
  auto row = [](const std::string& dump, int r) {
    std::size_t start = 0;
    for (int i = 1; i < r; ++i) start = dump.find('\n', start) + 1;
    return dump.substr(start, dump.find('\n', start) - start);
  };
  EXPECT_EQ(row(dumps[0], 23).substr(0, 8), " !PAGE #");
  EXPECT_EQ(row(dumps[1], 23), row(dumps[0], 23));
  // Proves the prompt really was open in the second dump; otherwise the equal rows would show
  // nothing.
  EXPECT_NE(row(dumps[1], 3).find("Find"), std::string::npos);
}

}  // namespace
}  // namespace editor
