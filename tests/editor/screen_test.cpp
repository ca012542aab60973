// The editor window as screens: the status row and its fields, tabs, control characters, the
// block, horizontal scrolling, a partial key sequence, messages and the replace question.
#include <string>

#include "platform/platform.h"
#include "support/golden.h"
#include "tests/editor/editor_fixture.h"

namespace {

using editortest::EditorFixture;

class EditorScreen : public EditorFixture {
 protected:
  void SetName(const std::string& name) {
    std::snprintf(control.fileName, editor::fileNameBytes, "%s", name.c_str());
  }
  // The framed layout of the authoring tool: columns 2 to 79, rows 3 to 20 of the screen.
  void Framed() {
    control.windowLeft = 1;
    control.windowTop = 2;
    control.windowRight = 78;
    control.windowBottom = 19;
  }
  // The dumps, with the DOS path of a temporary directory shown as C:\WORK so that they repeat.
  std::string Dumps(const std::string& tempDosPath = {}) {
    std::string all;
    for (const std::string& d : dumps) all += d;
    if (tempDosPath.empty()) return all;
    std::string out;
    std::size_t start = 0;
    while (start < all.size()) {
      std::size_t end = all.find('\n', start);
      std::string line = all.substr(start, end - start);
      const std::size_t at = line.find(tempDosPath);
      if (at != std::string::npos) {
        line.replace(at, tempDosPath.size(), "C:\\WORK");
        line += std::string(tempDosPath.size() - 7, ' ');
      }
      out += line + "\n";
      start = end + 1;
    }
    return out;
  }
};

std::string Numbered(int lines) {
  std::string t;
  for (int i = 1; i <= lines; ++i) t += "line " + std::to_string(i) + "\r\n";
  return t;
}

TEST_F(EditorScreen, StatusRowFieldsAndWidths) {
  // The name is shown in capitals, its drive letter too.
  SetName("c:\\docs\\notes.hls");
  control.stateFlags = editor::stateInsert | editor::stateAutoIndent | editor::stateTabMode;
  std::string text = Numbered(130);
  Load(text.substr(0, text.find("line 123")) + "line 123 with more text|\r\n" +
       text.substr(text.find("line 124")));
  // Full width; then windows of 55, 40 and 36 columns drop the name, Tab and Indent.
  Run("<dump>");
  for (int right : {54, 39, 35}) {
    control.windowRight = static_cast<uint8_t>(right);
    Run("<dump>");
  }
  control.windowRight = 79;
  control.stateFlags = 0;
  Run("<Home><dump>");
  EXPECT_TRUE(testsupport::MatchesGolden("editor_status_row", Dumps()));
}

TEST_F(EditorScreen, TabsControlCharactersAndTheBlock) {
  Framed();
  SetName("C:\\DOCS\\SHOW.HLS");
  Load(
      "\tTAB at column 1\r\n"
      "ab\tc\td\r\n"
      "ctrl \x01\x07\x1B and \xFF and box \xC9\xCD\xBB\r\n"
      "lone\rCR and lone\nLF\r\n"
      "block [starts here\r\n"
      "\tand ends] here\r\n"
      "|");
  Run("<dump>");
  // The same with the block on the cursor's line, drawn from the line buffer.
  Run("<Up><Right><Right><Right><dump>");
  EXPECT_TRUE(testsupport::MatchesGolden("editor_tabs_controls_block", Dumps()));
}

TEST_F(EditorScreen, HorizontalScrolling) {
  Framed();
  std::string longLine;
  for (int i = 0; i < 20; ++i) longLine += "col" + std::to_string(i * 10 + 10) + "......";
  Load(longLine.substr(0, 200) + "\r\nshort\r\n|");
  Run("<C-q><C-r><C-q><C-d><dump><Left><Left><dump><Home><dump>");
  EXPECT_TRUE(testsupport::MatchesGolden("editor_horizontal_scroll", Dumps()));
}

TEST_F(EditorScreen, VerticalScrolling) {
  Framed();
  Load("|" + Numbered(40));
  // Bottom of the window (row 16 of 17), then one line down: the text moves up one row and the
  // last row shows the line after the cursor's. Then back to the top row and one line up.
  Run("<C-q><C-x><dump><Down><dump><C-q><C-e><Up><dump><C-z><dump>");
  EXPECT_TRUE(testsupport::MatchesGolden("editor_vertical_scroll", Dumps()));
}

TEST_F(EditorScreen, PartialSequenceAndEmptyText) {
  Framed();
  Load("|");
  Run("<dump><C-k><dump><Esc><C-q><dump>s");
  EXPECT_TRUE(testsupport::MatchesGolden("editor_partial_sequence", Dumps()));
}

TEST_F(EditorScreen, Messages) {
  Framed();
  SetName("C:\\DOCS\\NOTES.HLS");
  testsupport::TempDir dir = testsupport::EnterTempDir();
  Load("one [two]|\r\n" + std::string(249, 'x'));
  Run("<C-q><C-f>zz<Enter><Enter><dump><Esc>");           // not found
  Run("<C-q><C-f><C-u><dump><Esc>");                      // interrupted
  Run("<C-k><C-r>nothing<Enter><dump><Esc><C-u><Esc>");   // no such block file
  Run("<Down><dump><Esc>");                               // a line that is too long
  nextFault = {platform::FaultKind::DiskFull, 2, false};  // the create of the block file
  Run("<C-q><C-r><C-k><C-w>blk<Enter><dump><Esc><C-u><Esc>");
  nextFault = {platform::FaultKind::DiskFull, 3, false};  // its first write
  Run("<C-k><C-w>blk<Enter><dump><Esc>");
  testsupport::WriteHostFile(dir.path + "/part.hls", "x");
  Run("<C-k><C-w>part<Enter><dump>n<Esc>");                   // the overwrite question
  nextFault = {platform::FaultKind::AccessDenied, 2, false};  // reading the block file
  Run("<C-k><C-r>part<Enter><dump><Esc>");
  const std::string dosPath = platform::DosPath(dir.path);
  testsupport::LeaveTempDir(dir);
  EXPECT_TRUE(testsupport::MatchesGolden("editor_messages", Dumps(dosPath)));
}

TEST_F(EditorScreen, SpaceMessages) {
  Framed();
  const uint16_t cap = control.capacity;
  Load(editortest::ShortLines(cap - 500u) + "|");
  Run("x<dump>");
  Load(editortest::ShortLines(cap - 2u) + "\r\n|");
  Run("x<dump><Esc>");
  EXPECT_TRUE(testsupport::MatchesGolden("editor_space_messages", Dumps()));
}

TEST_F(EditorScreen, ReplaceQuestion) {
  Framed();
  Load("|find the word here and the word there");
  Run("<C-q><C-a>word<Enter>WORD<Enter>g<Enter><dump>y<dump>n");
  EXPECT_TRUE(testsupport::MatchesGolden("editor_replace_question", Dumps()));
}

TEST_F(EditorScreen, MonochromeUsesTheFirstTable) {
  TearDown();
  testsupport::StartKeys("", true);
  ASSERT_EQ(editor::InitEditor(control, editor::workBlockBytes, 1, 1, 80, 24, 255, 3, ".HLS",
                               editortest::HostExitKeys().data(), nullptr),
            editor::InitResult::Ok);
  Load("[mono] text|");
  testsupport::StartKeys("", true);
  editor::EditText(control, "");
  EXPECT_EQ(testsupport::ScreenAttr(1, 2), 0x0F);  // block
  EXPECT_EQ(testsupport::ScreenAttr(8, 2), 0x07);  // text
  EXPECT_EQ(testsupport::ScreenAttr(8, 1), 0x70);  // status row
}

}  // namespace

// A run that follows another redraws what the host changed in between, and only then: each
// case ends with the same screen as a run on a wiped screen. The keys of the first run may
// change the text in ways that move rows.
TEST_F(EditorScreen, NextRunRedrawsWhatTheHostChanged) {
  struct Case {
    const char* name;
    void (*change)(editor::EditorControl&);
    const char* keys = "";  // typed in the first run
    bool full = false;      // a text of lone-LF lines with room for the typed bytes only
  };
  const auto none = [](editor::EditorControl&) {};
  const Case cases[] = {
      {"nothing", none},
      {"a line feed typed into a line", none, "<C-p><C-j><Left>"},
      {"a line feed typed, then the line left", none, "<C-p><C-j><Down>"},
      {"a line feed typed into a full text", none, "a<C-p><C-j>b", true},
      {"a cell drawn over",
       [](editor::EditorControl&) { platform::VideoMemory()[(5 * 80 + 3) * 2] = '#'; }},
      {"the status row drawn over",
       [](editor::EditorControl&) { platform::VideoMemory()[7 * 2] = '#'; }},
      {"a shown byte changed", [](editor::EditorControl& c) { c.textStart[8] = 'X'; }},
      {"other colours",
       [](editor::EditorControl& c) { c.settings->screenSettings.attributes[2][0] = 0x1E; }},
      {"insert mode off",
       [](editor::EditorControl& c) {
         c.stateFlags = editor::stateAutoIndent | editor::stateBlockShown;
       }},
      {"block hidden",
       [](editor::EditorControl& c) {
         c.stateFlags = editor::stateInsert | editor::stateAutoIndent;
       }},
      {"window moved down", [](editor::EditorControl& c) { c.windowTop = 3; }},
      {"another file name",
       [](editor::EditorControl& c) { std::snprintf(c.fileName, 72, "C:\\OTHER.HLS"); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetName("C:\\NOTES.HLS");
    control.windowTop = 0;
    control.settings->screenSettings.attributes[2][0] = 0x07;
    control.stateFlags = editor::stateInsert | editor::stateAutoIndent;
    if (k.full) {
      const std::size_t lines = control.capacity - 4u;
      Load(std::string(lines / 2, '\n') + "|" + std::string(lines - lines / 2, '\n'));
    } else {
      Load("line 1\r\nline [2 of| the] text\r\nline 3\r\n");
    }
    Run(k.keys);
    k.change(control);
    (void)editor::EditText(control, "\x1B");
    const std::string kept = testsupport::ScreenNow();
    // Wipe the window's rows only: the rows around it belong to the host.
    std::memset(platform::VideoMemory() + control.windowTop * 160, 0,
                static_cast<std::size_t>(control.windowBottom - control.windowTop + 1) * 160);
    (void)editor::EditText(control, "\x1B");
    EXPECT_EQ(kept, testsupport::ScreenNow());
    if (k.full) {  // typed where the cursor was, once, with no room left for a CR
      EXPECT_EQ(Text().find("\na\nb\n"), (control.capacity - 4u) / 2u - 1u);
      EXPECT_EQ(Text().size(), control.capacity - 1u);
    }
  }
}

// A line too long for the LineBuffer is broken when the cursor reaches it: after Esc the rest
// of it stands on its own row and the rows below move down.
TEST_F(EditorScreen, ABrokenLineMovesTheRowsBelow) {
  Framed();
  Load("|first\r\n" + std::string(242, 'x') + std::string(8, 'y') + "\r\nlast\r\n");
  Run("<Down><Esc><dump>");
  EXPECT_TRUE(testsupport::MatchesGolden("editor_broken_line", Dumps()));
}
