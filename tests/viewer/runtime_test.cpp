#include "viewer/runtime.h"

#include <gtest/gtest.h>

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
      {"300 9", 300, 9}, {"   50   3", 50, 3}, {"7", 7, 7},      {"x 5", 0, 5},
      {"12 y", 12, 0},   {"", 0, 0},          {"65535 1", 65535, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    uint16_t delay = 1, action = 1;
    viewer::ParseSlideLine(c.line, delay, action);
    EXPECT_EQ(delay, c.delay);
    EXPECT_EQ(action, c.action);
  }
  struct Keys {
    uint16_t action;
    std::string keys;
  };
  const Keys keys[] = {
      {1, "\r"},         {2, {'\0', 71}},  {3, {'\0', 79}},  {4, {'\0', 72}},
      {5, {'\0', 80}},   {6, {'\0', 75}},  {7, {'\0', 77}},  {8, {'\0', 73}},
      {9, {'\0', 81}},   {10, {'\0', char(132)}}, {11, {'\0', 118}}, {12, "\b"},
      {13, {'\0', 59}},
  };
  for (const Keys& k : keys) {
    SCOPED_TRACE(k.action);
    std::string out = "old";
    EXPECT_TRUE(viewer::SlideActionKeys(k.action, out));
    EXPECT_EQ(out, k.keys);
  }
  for (int other : {0, 14, 15, 16, 300}) {
    std::string out = "old";
    EXPECT_FALSE(viewer::SlideActionKeys(static_cast<uint16_t>(other), out));
    EXPECT_EQ(out, "old");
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
    std::vector<std::string> lines;
    const char* keys;
    bool escAsBack;
    uint64_t ms;   // virtual time the show took
    int page;      // the page shown at its end
    int selected;  // the selected link of page 1 at its end
    viewer::SlideShowEnd end;
  };
  using End = viewer::SlideShowEnd;
  const Case cases[] = {
      {"300 9 shows page 1 for 3 s, the next call turns the page", {"300 9", "100 14"}, "",
       false, 4000, 2, 1, End::RestoreScreen},
      {"action 15 leaves the page", {"300 9", "100 15"}, "", false, 4000, 2, 1,
       End::LeaveScreen},
      {"the last line's action is never carried out", {"300 9", "100 9"}, "", false, 4000, 2, 1,
       End::RestoreScreen},
      {"action 0 after 5 presses Down again", {"10 5", "10 0", "10 14"}, "", false, 300, 1, 3,
       End::RestoreScreen},
      {"a letter cuts the wait short", {"300 9", "100 15"}, "<wait 500>q", false, 1500, 2, 1,
       End::LeaveScreen},
      {"Esc ends the show", {"300 9", "100 15"}, "<wait 500><Esc>", false, 500, 1, 1,
       End::RestoreScreen},
      {"Esc with /X only cuts the wait", {"300 9", "100 15"}, "<wait 500><Esc>", true, 1500, 2,
       1, End::LeaveScreen},
      {"Alt-X with /X ends the show", {"300 9", "100 15"}, "<wait 500><A-x>", true, 500, 1, 1,
       End::RestoreScreen},
      {"Enter follows the selected link", {"0 1", "0 15"}, "", false, 0, 2, 1,
       End::LeaveScreen},
      {"no lines: nothing is shown", {}, "", false, 0, 1, 1, End::RestoreScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.keys);
    Open(Slides());
    const uint64_t before = platform::Milliseconds();
    EXPECT_EQ(viewer::PlaySlideShow(c.lines, c.escAsBack), c.end);
    EXPECT_EQ(platform::Milliseconds() - before, c.ms);
    EXPECT_EQ(Page(), c.page);
    EXPECT_EQ(viewer::Engine().navigation.pageLink[1], c.selected);
    // No key of the keyboard was ever read but the ones that cut a wait.
    EXPECT_FALSE(platform::ScriptExhausted());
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
  const Case cases[] = {
      {"<Enter><Esc>", false, 2},
      {"<Enter><A-x>", false, 2},
      {"<Enter><Esc><A-x>", true, 1},  // Esc went back; only Alt-X quits
      {"<Enter><Enter><A-x>", false, 2},  // a user function only redraws
      {"<Enter><C-r><A-x>", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    Open(file);
    viewer::ViewUntilQuit(c.escAsBack);
    EXPECT_EQ(Page(), c.page);
    EXPECT_FALSE(platform::ScriptExhausted());  // it ended on its own key
  }
}

}  // namespace
