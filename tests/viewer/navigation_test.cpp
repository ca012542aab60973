#include <gtest/gtest.h>

#include <span>

#include "viewer/session.h"
#include "viewer/viewer.h"

namespace {

using fixture::TextPage;

// Keys typed into the viewer and where it is when they are used up.
struct WhereCase {
  const char* keys;
  int category;
  int page;
  int forward = -1;  // entries left on the forward stack; -1: not checked
};

class Navigation : public fixture::ViewerSession {
 protected:
  // Runs each case on file, freshly opened, and checks where the viewer ends.
  void ExpectEndsAt(const fixture::File& file, std::span<const WhereCase> cases) {
    for (const WhereCase& c : cases) {
      SCOPED_TRACE(c.keys);
      Start(c.keys);
      Open(file);
      viewer::RunViewer(0, "");
      EXPECT_FALSE(viewer::Engine().readError);
      EXPECT_EQ(viewer::Engine().navigation.currentCategory, c.category);
      EXPECT_EQ(Page(), c.page);
      if (c.forward >= 0) {
        EXPECT_EQ(viewer::Engine().navigation.forwardCount, c.forward);
      }
    }
  }
};

// Spaces up to column c (1-based) of a line, in the notation of fixture::Body.
std::string To(int column) {
  return column > 1 ? "{R " + std::to_string(column - 1) + " sp}" : "";
}

// A link to page 1 whose text is name, starting at column c of the line so far.
std::string LinkAt(int& used, int column, std::string_view name) {
  std::string out = To(column - used);
  used = column + static_cast<int>(name.size()) - 1;
  return out + "{L 1 1}" + std::string(name) + "{/L}";
}

TEST_F(Navigation, DownAndUpMoveByRows) {
  // Row 1: A at 40. Row 2: B 5, C 30, D 60. Row 3: E 5, F 30. Row 4: G 45.
  int used = 0;
  std::string body = LinkAt(used, 40, "A") + "\n";
  used = 0;
  body += LinkAt(used, 5, "B") + LinkAt(used, 30, "C") + LinkAt(used, 60, "D") + "\n";
  used = 0;
  body += LinkAt(used, 5, "E") + LinkAt(used, 30, "F") + "\n";
  used = 0;
  body += LinkAt(used, 45, "G");
  struct Case {
    const char* keys;
    int selected;
  };
  const Case cases[] = {
      {"<Down>", 4},                    // from column 40 onto 5, 30, 60: the one at 60
      {"<Down><Down>", 6},              // from 60 onto 5, 30: the last of the row
      {"<Down><Down><Down>", 7},        // the last row
      {"<Down><Down><Down><Down>", 7},  // nothing lower: stays on the last link
      {"<End><Up>", 6},                 // from 45 onto 5, 30: the one at 30
      {"<End><Up><Up>", 3},             // from 30 onto 5, 30, 60: the one at 30
      {"<Right><Right><Up>", 1},        // from 30 onto row 1: link 1
      {"<Right><Up>", 1},               // from the first link of row 2
      {"<Right><Right><Right><Left>", 3},
      {"<End><Home>", 1},
      {"<Left><Up><Home>", 1},  // nothing to do on link 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    Open(fixture::OneCategory({TextPage("Rows", body)}));
    viewer::RunViewer(0, "");
    EXPECT_EQ(Selected(), c.selected);
  }
}

TEST_F(Navigation, LettersSelectTheNextLinkHoldingThem) {
  const std::string body =
      "{L 1 1}Apple{/L} {L 1 1}Banana{/L} {L 1 1}Cherry{/L} {L 1 1}Bean{/L} {L 1 1}sugar{/L}";
  struct Case {
    const char* keys;
    int selected;
  };
  const Case cases[] = {
      {"B", 2},      {"BB", 4}, {"BBB", 2},  // wraps round to the first match
      {"b", 2},                              // small letters are made capitals
      {"S", 1},                              // only capital letters in link texts match
      {"<End>A", 1},                         // wraps round from the last link
      {"CZ", 3},                             // no link holds Z: stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    Open(fixture::OneCategory({TextPage("Fruit", body)}));
    viewer::RunViewer(0, "");
    EXPECT_EQ(Selected(), c.selected);
  }
  // On a page with one link letters do nothing.
  Start("A");
  Open(fixture::OneCategory({TextPage("One", "{L 1 1}Apple{/L}")}));
  viewer::RunViewer(0, "");
  EXPECT_EQ(Selected(), 1);
}

// Category MAIN: pages 1, 2, 3. Category MORE: pages 4, 5. Category NONE... each page links.
fixture::File TwoCategories() {
  fixture::File file;
  file.categories = {
      {"MAIN",
       {TextPage("M1",
                 "{L 2 2}To more 2{/L} {L 0 3}Same category 3{/L} {L 2 0}More remembered{/L}"),
        TextPage("M2", "{L 2 2}More 2{/L} {L 0 0}Remembered here{/L} {L 1 2}Here{/L}"),
        TextPage("M3", "{L 1 1}Back to 1{/L}")}},
      {"MORE", {TextPage("X1", "{L 1 1}Main 1{/L}"), TextPage("X2", "{L 1 3}Main 3{/L}")}},
  };
  return file;
}

TEST_F(Navigation, FollowingLinks) {
  const WhereCase cases[] = {
      {"<Enter>", 2, 5},                        // category 2, its page 2
      {"<Right><Enter>", 1, 3},                 // category 0: stays in the category shown
      {"<Right><Right><Enter>", 2, 4},          // page 0: the remembered page of category 2
      {"<Enter><PgUp><F1><End><Enter>", 2, 4},  // remembered page after moving in category 2
      {"<PgDn><End><Enter>", 1, 2},             // a link to the page shown does nothing
      {"<PgDn><Right><Enter>", 1, 2},           // nor does its remembered page
      {"<Enter><BS>", 1, 1},
      {"<Enter><Enter><BS><BS>", 1, 1},
  };
  ExpectEndsAt(TwoCategories(), cases);
}

TEST_F(Navigation, ACategoryWithoutPages) {
  // Three categories and two pages: EMPTY starts where the next category starts and owns none.
  fixture::File file;
  file.categories = {
      {"MAIN", {TextPage("M", "{L 2 1}Empty{/L} {L 3 1}Last{/L}")}},
      {"EMPTY", {}},
      {"LAST", {TextPage("L", "Last page")}},
  };
  Start("");
  Open(file);
  EXPECT_EQ(viewer::Engine().firstPage[2], 2);
  const WhereCase cases[] = {
      {"<Enter>", 2, 1},  // into EMPTY: held to the page before its (empty) run
      {"<Enter><PgDn><PgUp>", 2, 1},
      {"<Enter><BS>", 1, 1},
      {"<Right><Enter>", 3, 2},
  };
  ExpectEndsAt(file, cases);
}

TEST_F(Navigation, PagingAndContents) {
  const WhereCase cases[] = {
      {"<PgDn>", 1, 2},
      {"<PgDn><PgDn><PgDn>", 1, 3},  // the last page of the category stays
      {"<PgUp>", 1, 1},
      {"<C-PgDn>", 1, 3},
      {"<C-PgDn><C-PgUp>", 1, 1},
      {"<C-PgDn><PgUp>", 1, 2},
      {"<Enter><PgDn>", 2, 5},  // paging stays in category 2
      {"<Enter><PgUp><PgUp>", 2, 4},
      {"<F1>", 1, 1},               // already in category 1: nothing
      {"<PgDn><Enter><F1>", 1, 2},  // category 1 at the page last seen there
      {"<PgDn><Enter><F1><BS>", 2, 5},
      {"<BS>", 1, 1},  // nothing to go back to after opening
  };
  ExpectEndsAt(TwoCategories(), cases);
}

TEST_F(Navigation, Bookmarks) {
  const WhereCase cases[] = {
      {"<PgDn><A-F3><C-F3>", 1, 2},                   // on the bookmark's page: nothing
      {"<PgDn><A-F3><PgDn><Enter><C-F3>", 1, 2},      // elsewhere: back to it
      {"<PgDn><A-F3><PgDn><Enter><C-F3><BS>", 1, 1},  // and BackSpace returns
      {"<PgDn><A-F3><PgDn><C-F4>", 1, 3},             // another bookmark is not set
      {"<A-F10><Enter><C-F10>", 1, 1},
  };
  ExpectEndsAt(TwoCategories(), cases);
  // Alt-F3 redraws the page in place.
  Start("<PgDn><dump><A-F3><dump>");
  Open(TwoCategories());
  viewer::RunViewer(0, "");
  std::vector<std::string> dumps = platform::TakeScriptDumps();
  ASSERT_GE(dumps.size(), 2u);
  EXPECT_EQ(dumps[0], dumps[1]);
}

TEST_F(Navigation, HistoryKeepsTheTwentyMostRecentPositionsAndCycles) {
  // Pages 1..25 in one category, each linking to the next. 24 jumps from page 1 to page 25.
  std::vector<fixture::Page> pages;
  for (int p = 1; p <= 25; ++p) {
    pages.push_back(
        TextPage("P" + std::to_string(p), "{L 1 " + std::to_string(p % 25 + 1) + "}Next{/L}"));
  }
  // BackSpace walks back through pages 24 .. 5 (20 positions), then starts over at 24.
  std::vector<int> expected;
  for (int i = 0; i < 22; ++i) expected.push_back(i < 20 ? 24 - i : 24 - (i - 20));
  Start("");
  Open(fixture::OneCategory(pages));
  // Pre-typed keys, one BackSpace per call, so that each position can be checked.
  std::string jumps;
  for (int i = 0; i < 24; ++i) jumps += "\r";
  viewer::RunViewer(255, "");  // pre-typed keys act on the page on the screen: draw it first
  viewer::RunViewer(0, jumps);
  ASSERT_EQ(Page(), 25);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    viewer::RunViewer(255, "\b");
    EXPECT_EQ(Page(), expected[i]);
  }
}

TEST_F(Navigation, HostExitKeysAndResults) {
  struct Case {
    const char* name;
    const char* keys;
    std::string exitChars;
    std::string exitScans;
    std::string result;
  };
  const Case cases[] = {
      {"Esc", "<Esc>", "", "", "\x1B"},
      {"exit character", "<C-r>", "\x12", "", "\x12"},
      {"exit scan code", "<A-x>", "", std::string(1, 45), std::string("\0\x2D", 2)},
      {"exit scan code before the viewer's own key", "<PgDn>", "", std::string(1, 81),
       std::string("\0\x51", 2)},
      {"user function link", "<End><Enter>", "", "", "\xFF\x07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.keys);
    Open(fixture::OneCategory(
        {TextPage("Keys", "{L 1 2}Next{/L} {L 255 7}Function 7{/L}"), TextPage("Two", "x")}));
    viewer::Engine().exitChars.Assign(c.exitChars);
    viewer::Engine().exitScanCodes.Assign(c.exitScans);
    viewer::RunViewer(0, "");
    EXPECT_EQ(std::string(viewer::Engine().viewerResult.View()), c.result);
    EXPECT_EQ(Page(), 1);
  }
}

TEST_F(Navigation, EscAtTheFindPromptEndsTheViewer) {
  Start("<F3><Esc>");
  Open(TwoCategories());
  viewer::Engine().viewerResult.Assign("?");
  viewer::RunViewer(0, "");
  EXPECT_EQ(std::string(viewer::Engine().viewerResult.View()), "\x1B");
  EXPECT_FALSE(platform::InputEnded());  // the Esc of the prompt ended it
  // F3 with a word found on page 4 (category 2) switches there; BackSpace returns.
  Start("<F3>main 1<Enter><dump><BS>");
  Open(TwoCategories());
  viewer::RunViewer(0, "");
  EXPECT_EQ(viewer::Engine().navigation.currentCategory, 1);
  EXPECT_EQ(Page(), 1);
  EXPECT_NE(fixture::Dumps().find("Main 1"), std::string::npos);
}

TEST_F(Navigation, DisplayOnlyModeReturnsWithoutReadingKeys) {
  Start("<dump>X");  // a dump is written at the first read of the keyboard
  Open(TwoCategories());
  viewer::Engine().viewerResult.Assign("?");
  viewer::RunViewer(255, "");  // draws and returns
  EXPECT_EQ(platform::TakeScriptDumps().size(), 0u);
  viewer::RunViewer(255, std::string("\0\x4D", 2));  // Right
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(std::string(viewer::Engine().viewerResult.View()), "?");
  viewer::RunViewer(2, "");  // category 2 at its remembered page, then reads X and Esc
  EXPECT_EQ(viewer::Engine().navigation.currentCategory, 2);
  EXPECT_TRUE(platform::InputEnded());
}

}  // namespace

TEST_F(Navigation, TabAndShiftTabStepThroughTheLinks) {
  struct Case {
    const char* keys;
    int selected;
  };
  const Case cases[] = {
      {"<Tab>", 2},
      {"<Tab><Tab><Tab><Tab>", 3},  // stays on the last link, as Right does
      {"<End><S-Tab>", 2},
      {"<S-Tab>", 1},  // nothing before link 1
      {"<Tab><Down><S-Tab>", 2},
  };
  const fixture::File file = fixture::OneCategory(
      {TextPage("Tabs", "{L 1 1}One{/L} {L 1 1}Two{/L}\n{L 1 1}Three{/L}"), TextPage("Two", "x")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    Open(file);
    viewer::RunViewer(0, "");
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(Page(), 1);
  }
  // On a page without links Tab does nothing.
  Start("<PgDn><Tab>");
  Open(file);
  viewer::RunViewer(0, "");
  EXPECT_EQ(Selected(), 1);
}

TEST_F(Navigation, ForwardHistory) {
  // TwoCategories: M1's first link leads to X2 (page 5), whose link leads to M3 (page 3); M1's
  // second link leads to M3 too.
  const WhereCase cases[] = {
      {"<A-Right>", 1, 1, 0},        // nothing to go forward to after opening
      {"<Enter><A-Left>", 1, 1, 1},  // Alt-Left goes back as BackSpace does
      {"<Enter><BS><A-Right>", 2, 5, 0},
      {"<Enter><A-Left><A-Right>", 2, 5, 0},
      {"<Enter><Enter><BS><BS><A-Right>", 2, 5, 1},
      {"<Enter><Enter><BS><BS><A-Right><A-Right>", 1, 3, 0},
      {"<Enter><Enter><BS><BS><A-Right><A-Right><A-Right>", 1, 3, 0},  // the stack is used up
      {"<Enter><Enter><BS><BS><A-Right><BS>", 1, 1, 2},  // going forward is recorded for going back
      {"<Enter><Enter><BS><BS><A-Right><BS><A-Right><A-Right>", 1, 3, 0},
      {"<Enter><BS><Right><Enter><A-Right>", 1, 3, 0},       // following a link empties the stack
      {"<Enter><Enter><BS><F1>", 1, 3, 0},                   // so does F1
      {"<A-F2><Enter><Enter><BS><C-F2><A-Right>", 1, 1, 0},  // and a bookmark jump
      {"<Enter><Enter><BS><BS><F3>main 3<Enter>", 2, 5, 0},  // and a search that finds
  };
  ExpectEndsAt(TwoCategories(), cases);
  // A host that claims Alt-Left keeps it.
  Start("<Enter><A-Left>");
  Open(TwoCategories());
  viewer::Engine().exitScanCodes.Assign(std::string(1, '\x9B'));
  viewer::RunViewer(0, "");
  EXPECT_EQ(std::string(viewer::Engine().viewerResult.View()), std::string("\0\x9B", 2));
  EXPECT_EQ(Page(), 5);
}

TEST_F(Navigation, ForwardStackKeepsTheTwentyMostRecent) {
  // Pages 1..25 each linking to the next; 24 jumps reach page 25. 21 steps back reach pages
  // 24 .. 5 and then 24 again (history cycles), pushing 25 .. 6 and then 5: 25 is dropped.
  std::vector<fixture::Page> pages;
  for (int p = 1; p <= 25; ++p) {
    pages.push_back(
        TextPage("P" + std::to_string(p), "{L 1 " + std::to_string(p % 25 + 1) + "}Next{/L}"));
  }
  Start("");
  Open(fixture::OneCategory(pages));
  viewer::RunViewer(255, "");
  viewer::RunViewer(255, std::string(24, '\r'));
  viewer::RunViewer(255, std::string(21, '\b'));
  ASSERT_EQ(Page(), 24);
  EXPECT_EQ(viewer::Engine().navigation.forwardCount, viewer::forwardSize);
  std::string forward;
  for (int i = 0; i < 25; ++i) forward += std::string("\0\x9D", 2);
  viewer::RunViewer(255, std::string("\0\x9D", 2));
  EXPECT_EQ(Page(), 5);
  viewer::RunViewer(255, forward);
  EXPECT_EQ(Page(), 24);
}

TEST_F(Navigation, TabAndForwardScreens) {
  // After Tab, Shift-Tab, Enter, Alt-Left and Alt-Right.
  Start("<Tab><Tab><dump><S-Tab><dump><Enter><A-Left><dump><A-Right><dump>");
  Open(TwoCategories());
  viewer::RunViewer(0, "");
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_tab_and_forward", fixture::Dumps()));
}

// A page that a "+" link opened over the page it came from is drawn over it again when the
// reader goes back and forward to it; one that a plain link opened is drawn alone.
TEST_F(Navigation, ForwardDrawsAnOverlaidPageOverThePageItCameFrom) {
  const std::string screens[] = {"{L 1 + 2}Over{/L}", "{L 1 2}Alone{/L}"};
  for (const std::string& link : screens) {
    SCOPED_TRACE(link);
    const fixture::File file = fixture::OneCategory({
        TextPage("Below", "The page below\n" + link, fixture::Window(1, 1, 80, 25)),
        TextPage("Above", "A small page\n{L 1 1}Back{/L}", fixture::Window(20, 8, 60, 14)),
    });
    Start("<Enter><dump><BS><A-Right><dump>");
    Open(file);
    viewer::RunViewer(0, "");
    const std::string dumps = fixture::Dumps();
    const std::size_t second = dumps.find("==\n") + 3;
    EXPECT_EQ(dumps.substr(0, second), dumps.substr(second, second)) << dumps;
    EXPECT_EQ(dumps.substr(0, second).find("The page below") != std::string::npos,
              link.find('+') != std::string::npos);
  }
}

TEST_F(Navigation, MouseClicksSelectAndFollowLinksAndTheWheelPages) {
  // The page window is the whole screen: its interior starts at column 2, row 2. "One" covers
  // columns 2..4 of row 2, "Two" columns 6..8; M2 follows with a link back to M1 at columns
  // 2..5, then M3.
  const fixture::File file =
      fixture::OneCategory({TextPage("M1", "{L 1 2}One{/L} {L 1 3}Two{/L}"),
                            TextPage("M2", "{L 1 1}Back{/L}"), TextPage("M3", "third")});
  struct Case {
    const char* keys;
    int page;
    int selected;  // on page 1
  };
  const Case cases[] = {
      {"<click 6 2>", 1, 2},             // a click selects
      {"<click 8 2>", 1, 2},             // anywhere on the link's text
      {"<click 6 2><click 7 2>", 3, 2},  // a click on the selected link follows it
      {"<dclick 6 2>", 3, 2},            // so does a double click on any
      {"<click 2 2>", 2, 1},             // link 1 is selected at the start
      {"<click 5 2>", 1, 1},             // beside the links: nothing
      {"<click 6 3>", 1, 1},
      {"<wheeldown 40 10>", 2, 1},  // the wheel pages, wherever it turns
      {"<wheeldown 40 10><wheeldown 1 1><wheelup 1 1>", 2, 1},
      {"<dclick 6 2><BS>", 1, 2},  // following by mouse goes through the history
      // A double click on the selected link: its first click follows; its second lands on the
      // next page and is not taken there (M2 links back to M1 at that cell).
      {"<click 2 2><dclick 2 2>", 2, 1},
      {"<click 2 2>x<dclick 2 2>", 1, 1},  // after a key it is a double click of its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    Open(file);
    viewer::RunViewer(0, "");
    EXPECT_EQ(Page(), c.page);
    EXPECT_EQ(viewer::Engine().navigation.pageLink[1], c.selected);
  }
  // The wheel is PgDn for a host that claims PgDn.
  Start("<wheeldown 1 1>");
  Open(file);
  viewer::Engine().exitScanCodes.Assign(std::string(1, '\x51'));
  viewer::RunViewer(0, "");
  EXPECT_EQ(std::string(viewer::Engine().viewerResult.View()), std::string("\0\x51", 2));
  // A prompt reads keys only: a click while the Find field is open is passed over.
  Start("<F3><click 6 2>two<Enter>");
  Open(file);
  viewer::RunViewer(0, "");
  EXPECT_EQ(viewer::Engine().searchText.View(), "two");
}

TEST_F(Navigation, MouseScreens) {
  // After a click on the second link, a double click on it, and the wheel up and down.
  Start("<click 6 2><dump><dclick 6 2><dump><wheelup 9 9><dump><wheeldown 9 9><dump>");
  Open(fixture::OneCategory({TextPage("M1", "{L 1 2}One{/L} {L 1 3}Two{/L}"),
                             TextPage("M2", "second"), TextPage("M3", "third")}));
  viewer::RunViewer(0, "");
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_mouse", fixture::Dumps()));
}
