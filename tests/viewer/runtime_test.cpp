/*
 * Checks slide-show scripts from the parsing of one line up to a whole show, and then the loop
 * that views pages until a quit key. The plain test calls the parser and the key table directly;
 * the others run on one shared session fixture, whose aliases give each group its own suite name.
 * Where pages are needed, a case runs Start with its key script, then Open with a help file built
 * in memory, then the viewer call, and reads the result from the engine's global state. That order
 * matters because Start resets the engine.
 */
#include "viewer/runtime.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "viewer/session.h"
#include "viewer/viewer.h"

namespace {

using fixture::TextPage;
using SlideShow = fixture::ViewerSession;
using ViewLoop = fixture::ViewerSession;

TEST(SlideScript, LinesAndActions) {
  struct Case {
    const char* line;
    uint16_t delay, action;
  };
  const Case cases[] = {
      {"300 9", 300, 9}, {"   50   3", 50, 3}, {"7", 7, 7},           {"x 5", 0, 5},
      {"12 y", 12, 0},   {"", 0, 0},           {"65535 1", 65535, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Neither output starts at 0, so a 0 expected below must have been written by the parser. A
    // lone number serves as both values: "7" gives delay 7 and action 7.
    uint16_t delay = 1, action = 1;
    viewer::ParseSlideLine(c.line, delay, action);
    EXPECT_EQ(delay, c.delay);
    EXPECT_EQ(action, c.action);
  }
  struct Keys {
    uint16_t action;
    std::string keys;
  };
  // Most actions give two bytes, a zero and then a key code. The braces build the string from
  // single characters; a literal starting with a zero byte would give an empty string. 132 needs
  // its cast because it does not fit a signed char.
  const Keys keys[] = {
      {1, "\r"},        {2, {'\0', 71}},         {3, {'\0', 79}},   {4, {'\0', 72}},
      {5, {'\0', 80}},  {6, {'\0', 75}},         {7, {'\0', 77}},   {8, {'\0', 73}},
      {9, {'\0', 81}},  {10, {'\0', char(132)}}, {11, {'\0', 118}}, {12, "\b"},
      {13, {'\0', 59}},
  };
  for (const Keys& k : keys) {
    SCOPED_TRACE(k.action);
    std::string out = "old";
    EXPECT_TRUE(viewer::SlideActionKeys(k.action, out));
    EXPECT_EQ(out, k.keys);
  }
  // 14 and 15 end a show and so have no keys. A refused action must leave the caller's string as
  // it was.
  for (int other : {0, 14, 15, 16, 300}) {
    std::string out = "old";
    EXPECT_FALSE(viewer::SlideActionKeys(static_cast<uint16_t>(other), out));
    EXPECT_EQ(out, "old");
  }
}

// Opens the host file name as a slide-show script.
viewer::SlideScript OpenScript(const std::string& name) {
  viewer::SlideScript script;
  EXPECT_EQ(platform::OpenFile(name, platform::OpenMode::Read, script.file),
            platform::DosError::Ok);
  return script;
}

// Every line of a script file, as the show reads them.
std::vector<std::string> ScriptLines(std::string_view bytes) {
  testsupport::WriteHostFile("script.shw", bytes);
  viewer::SlideScript script = OpenScript("script.shw");
  std::vector<std::string> lines;
  std::string line;
  // Any result but Line ends the loop, so the end of the text and a stop look alike here.
  while (viewer::ReadSlideLine(script, false, line) == viewer::ScriptRead::Line) {
    lines.push_back(line);
  }
  (void)platform::CloseFile(script.file);
  return lines;
}

using ScriptReader = fixture::ViewerSession;

TEST_F(ScriptReader, ReadsLineByLineKeepingTheBytesALineCanUse) {
  const std::string x255(255, 'x');
  // Lines longer than the reader's buffer.
  const std::size_t past = viewer::SlideScript{}.buffer.size() + 1000;
  // The length comes from the buffer's own size, so the line outgrows the buffer even if that size
  // changes.
  const std::string longLine = std::string(past, 'y') + "\r\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // At most 255 bytes of a line are kept and the rest is dropped up to its line end, so the
  // following "5" is still read as a line of its own. A last line without a line end counts too,
  // also when ^Z cuts it off.
  const Case cases[] = {
      {"CR LF and LF", "T\r\n300 9\n\r\n7", {"T", "300 9", "", "7"}},
      {"^Z ends the text", "T\r\n1 2\r\n" + std::string(1, '\x1A') + "3 4\r\n", {"T", "1 2"}},
      {"empty", "", {}},
      {"255 bytes and CR LF", x255 + "\r\n5", {x255, "5"}},
      {"longer lines are cut", x255 + "zz\r\n5", {x255, "5"}},
      {"a line past the buffer",
       "T\r\n" + longLine + "9 14\r\n",
       {"T", std::string(255, 'y'), "9 14"}},
      {"^Z past the buffer",
       longLine + std::string(past, 'w') + "\x1A\n1",
       {std::string(255, 'y'), std::string(255, 'w')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("");
    EXPECT_EQ(ScriptLines(c.bytes), c.lines);
  }
}

TEST_F(ScriptReader, ALineThatNeverEndsIsSkippedUntilTheKeyThatEndsTheShow) {
  // /dev/zero is one endless line: its bytes are skipped with the keyboard polled, and the
  // reader takes no memory for them. A letter is read and the skipping goes on.
  struct Case {
    const char* keys;
    bool escAsBack;
  };
  const Case cases[] = {{"<poll 3>q<poll 3><Esc>", false}, {"<poll 2><Esc><poll 5><A-x>", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    viewer::SlideScript script = OpenScript("C:\\DEV\\ZERO");
    std::string line;
    EXPECT_EQ(viewer::ReadSlideLine(script, c.escAsBack, line), viewer::ScriptRead::Stopped);
    // One byte more than a returned line can hold, however many bytes were skipped.
    EXPECT_EQ(line.size(), 256u);
    EXPECT_FALSE(platform::InputEnded());
    (void)platform::CloseFile(script.file);
  }
}

// Page 1 has three links on three rows; pages 2 and 3 follow.
fixture::File Slides() {
  return fixture::OneCategory({TextPage("S1", "{L 1 2}Two{/L}\n{L 1 3}Three{/L}\n{L 1 3}Also{/L}"),
                               TextPage("S2", "Slide two"), TextPage("S3", "Slide three")});
}

TEST_F(SlideShow, PlaysUnderVirtualTime) {
  struct Case {
    const char* name;
    std::string script;  // the lines after the title line
    const char* keys;
    bool escAsBack;
    uint64_t ms;   // virtual time the show took
    int page;      // the page shown at its end
    int selected;  // the selected link of page 1 at its end
    viewer::SlideShowEnd end;
  };
  using End = viewer::SlideShowEnd;
  // Delays are hundredths of a second: 300 and 100 make 4000 ms. A key that cuts the first wait at
  // 500 ms leaves 500 + 1000 = 1500. In the action 0 case each line waits 100 ms; the first two
  // each press Down, moving from link 1 to 3, and the third ends the show at 300 ms.
  const Case cases[] = {
      {"300 9 shows page 1 for 3 s, the next call turns the page", "300 9\r\n100 14\r\n", "", false,
       4000, 2, 1, End::RestoreScreen},
      {"action 15 leaves the page", "300 9\r\n100 15\r\n", "", false, 4000, 2, 1, End::LeaveScreen},
      {"the last line's action is never carried out", "300 9\r\n100 9\r\n", "", false, 4000, 2, 1,
       End::RestoreScreen},
      {"action 0 after 5 presses Down again", "10 5\r\n10 0\r\n10 14\r\n", "", false, 300, 1, 3,
       End::RestoreScreen},
      {"a letter cuts the wait short", "300 9\r\n100 15\r\n", "<wait 500>q", false, 1500, 2, 1,
       End::LeaveScreen},
      {"Esc ends the show", "300 9\r\n100 15\r\n", "<wait 500><Esc>", false, 500, 1, 1,
       End::RestoreScreen},
      {"Esc with /X only cuts the wait", "300 9\r\n100 15\r\n", "<wait 500><Esc>", true, 1500, 2, 1,
       End::LeaveScreen},
      {"Alt-X with /X ends the show", "300 9\r\n100 15\r\n", "<wait 500><A-x>", true, 500, 1, 1,
       End::RestoreScreen},
      {"Enter follows the selected link", "0 1\r\n0 15\r\n", "", false, 0, 2, 1, End::LeaveScreen},
      {"no lines: nothing is shown", "", "", false, 0, 1, 1, End::RestoreScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.keys);
    Open(Slides());
    testsupport::WriteHostFile("show.shw", c.script);
    viewer::SlideScript script = OpenScript("show.shw");
    // Taken after the setup, so that the difference covers the show alone.
    const uint64_t before = platform::Milliseconds();
    EXPECT_EQ(viewer::PlaySlideShow(script, c.escAsBack), c.end);
    (void)platform::CloseFile(script.file);
    EXPECT_EQ(platform::Milliseconds() - before, c.ms);
    EXPECT_EQ(Page(), c.page);
    // Page 1 is named outright because the show may have ended on page 2, where Selected() would
    // read that page's link.
    EXPECT_EQ(viewer::Engine().navigation.pageLink[1], c.selected);
    // No key of the keyboard was ever read but the ones that cut a wait.
    EXPECT_FALSE(platform::InputEnded());
  }
}

TEST_F(ViewLoop, EscAsBackAndAltX) {
  const fixture::File file = fixture::OneCategory(
      {TextPage("One", "{L 1 2}To two{/L}"), TextPage("Two", "{L 255 9}Function{/L}")});
  struct Case {
    const char* keys;
    bool escAsBack;
    int page;
  };
  // The first Enter follows the link to page 2, so a final page 1 can only come from going back.
  const Case cases[] = {
      {"<Enter><Esc>", false, 2},        {"<Enter><A-x>", false, 2},
      {"<Enter><Esc><A-x>", true, 1},     // Esc went back; only Alt-X quits
      {"<Enter><Enter><A-x>", false, 2},  // a user function only redraws
      {"<Enter><C-r><A-x>", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    Open(file);
    viewer::ViewUntilQuit(c.escAsBack);
    EXPECT_EQ(Page(), c.page);
    EXPECT_FALSE(platform::InputEnded());  // it ended on its own key
  }
}

}  // namespace
