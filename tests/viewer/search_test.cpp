// Search: the folded match over raw body bytes (also across the pieces a body is scanned in),
// F3 and F4 in the viewer, the pages that are never searched, a hit in another category with
// BackSpace back, the last page, the prompt lines and a read error on a candidate page.
#include "viewer/search.h"

#include <gtest/gtest.h>

#include <string>

#include "support/golden.h"
#include "viewer/session.h"
#include "viewer/viewer.h"

namespace {

using fixture::Dumps;
using fixture::TextPage;
using Search = fixture::ViewerSession;

const viewer::PageAttributes window = fixture::Window(10, 4, 60, 12);

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(SearchMatch, FoldsOnlyAToZ) {
  struct Case {
    const char* text;
    const char* pattern;  // in capitals, as SearchForward makes it
    bool found;
  };
  const Case cases[] = {
      {"some help here", "HELP", true},
      {"SOME HELP HERE", "HELP", true},
      {"HeLp", "HELP", true},
      {"hel", "HELP", false},
      {"{braces}", "[BRACES]", false},  // { and [ differ by 32 like the letters, but fold not
      {"a`b", "A@B", false},            // ` is not a small @
      {"\x84"
       "b",
       "\x8E"
       "B",
       false},  // code page 437 a-umlaut is not folded to A-umlaut
      {"\x8E"
       "B",
       "\x8E"
       "B",
       true},
      {"x\r\ny", "X\r\nY", true},  // raw bytes, control bytes included
      {"", "A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(viewer::ContainsFolded(Bytes(c.text), c.pattern), c.found);
  }
}

TEST(SearchMatch, FindsMatchesAcrossPieceBoundaries) {
  // Bodies up to 5000 bytes are folded and scanned in pieces of 4096 bytes.
  const std::string pattern = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD";  // 30 characters
  for (std::size_t at : {0u, 4066u, 4067u, 4080u, 4095u, 4096u, 4970u}) {
    SCOPED_TRACE(at);
    std::string body(5000, '.');
    body.replace(at, pattern.size(), "abcdefghijklmnopqrstuvwxyzabcd");
    EXPECT_TRUE(viewer::ContainsFolded(Bytes(body), pattern));
    body[at + 29] = '.';
    EXPECT_FALSE(viewer::ContainsFolded(Bytes(body), pattern));
  }
}

TEST_F(Search, HitsInBodiesAfterTheCurrentPage) {
  // Page 1 is current; its own text, titles and interrupted words never count.
  const fixture::File file = fixture::OneCategory({
      TextPage("One", "help is here, and target too", window),
      TextPage("help target", "nothing", window),
      TextPage("Three", "ta{C 30 112}rget and {R 4 z} and HE{L 1 1}LP{/L}", window),
      TextPage("Four", "the HeLp page", window),
      TextPage("Five", "a {L 1 1}Target link{/L}", window),
  });
  struct Case {
    const char* keys;
    int page;
  };
  const Case cases[] = {
      {"<F3>help<Enter>", 4},
      {"<F3>HELP<Enter><F4>", 4},  // nothing after page 4: stays, after " Not found."
      {"<F3>target<Enter>", 5},    // a link text is found like other text
      {"<F3>zzzz<Enter>", 1},      // a repeat is stored as 0, 4, z
      {"<F3>help<Enter><F3><Enter>", 4},
      {"<F3>p pa<Enter>", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    Open(file);
    viewer::RunViewer(0, "");
    EXPECT_EQ(Page(), c.page);
  }
}

TEST_F(Search, HitInAnotherCategorySwitchesItAndBackSpaceReturns) {
  fixture::File file;
  file.categories.push_back(
      {"FIRST", {TextPage("F1", "start", window), TextPage("F2", "second page", window)}});
  file.categories.push_back({"EMPTY", {}});
  file.categories.push_back({"THIRD",
                             {TextPage("T1", "one", window), TextPage("T2", "the needle", window),
                              TextPage("T3", "end", window)}});
  Start("<PgDn><F3>needle<Enter><dump><BS><dump>");
  Open(file);
  viewer::RunViewer(0, "");
  EXPECT_EQ(Page(), 2);
  EXPECT_EQ(viewer::Engine().navigation.currentCategory, 1);
  // The hit's screen shows the category's heading, scroll marks and thumb of page 2 of 3.
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_search_other_category", Dumps()));

  Start("<PgDn><F3>needle<Enter><PgDn><PgDn>");
  Open(file);
  viewer::RunViewer(0, "");
  EXPECT_EQ(Page(), 5);  // PgDn stops at the end of THIRD
  EXPECT_EQ(viewer::Engine().navigation.currentCategory, 3);
}

TEST_F(Search, LastPageOfTheFile) {
  const fixture::File file = fixture::OneCategory(
      {TextPage("One", "alpha", window), TextPage("Two", "alpha beta", window)});
  // F3 on the last page only stores the text; F4 there does nothing; back on page 1 F4
  // searches with the stored text.
  Start("<PgDn><F3>beta<Enter><dump><F4><dump>");
  Open(file);
  viewer::RunViewer(0, "");
  EXPECT_EQ(viewer::Engine().searchText.View(), "beta");
  std::vector<std::string> dumps = platform::TakeScriptDumps();
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[0], dumps[1]);
  EXPECT_EQ(dumps[0].find("Not found"), std::string::npos);

  Start("<PgDn><F3>beta<Enter><PgUp><F4>");
  Open(file);
  viewer::RunViewer(0, "");
  EXPECT_EQ(Page(), 2);
}

TEST_F(Search, PromptLines) {
  const fixture::File file = fixture::OneCategory(
      {TextPage("Find me", "words", window), TextPage("Two", "other words", window)});
  // The Find field offers the last text; the first key typed replaces it.
  Start("<F3><dump>nothing<Enter><dump><Esc><F3><dump>x<Enter><dump>");
  Open(file);
  viewer::RunViewer(0, "");
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_search_prompts", Dumps()));
}

TEST_F(Search, EscAtTheFindPromptEndsTheViewer) {
  Start("<F3>abc<Esc>");
  Open(fixture::OneCategory({TextPage("One", "abc", window), TextPage("Two", "abc", window)}));
  viewer::RunViewer(0, "");
  EXPECT_EQ(viewer::Engine().viewerResult.View(), "\x1B");
  EXPECT_TRUE(viewer::Engine().searchText.Empty());
  EXPECT_FALSE(platform::InputEnded());  // it was the Esc, not the end of the keys
}

TEST_F(Search, WindowWithoutRoomForTheField) {
  // 12 columns between the frame's corners leave no field: typed text is ignored, Enter
  // searches again for the text kept from before, Esc still cancels.
  const viewer::PageAttributes narrow = fixture::Window(30, 5, 42, 12);
  const fixture::File file =
      fixture::OneCategory({TextPage("One", "start", narrow), TextPage("Two", "keep", narrow),
                            TextPage("Three", "more keep", narrow)});
  Start("<F3>abc<Enter>");
  Open(file);
  viewer::Engine().searchText.Assign("keep");
  viewer::RunViewer(0, "");
  EXPECT_EQ(Page(), 2);
  EXPECT_EQ(viewer::Engine().searchText.View(), "keep");

  Start("<F3>x<Esc>");
  Open(file);
  viewer::RunViewer(0, "");
  EXPECT_EQ(viewer::Engine().viewerResult.View(), "\x1B");
  EXPECT_FALSE(platform::InputEnded());
}

TEST_F(Search, ReadErrorOnACandidatePage) {
  // Page 3's record is longer than a record may be.
  const fixture::File file = fixture::OneCategory(
      {TextPage("One", "start", window), TextPage("Two", "two", window),
       TextPage("Three", std::string(6000, 'w'), window), TextPage("Four", "goal", window)});
  Start("<F3>goal<Enter><dump>");
  testsupport::WriteHostFile("bad.hlp", fixture::Build(file));
  std::string name = "bad.hlp";
  viewer::OpenHelpFile(name);
  ASSERT_TRUE(viewer::Engine().helpFileOpen);
  viewer::RunViewer(0, "");
  EXPECT_TRUE(viewer::Engine().readError);
  EXPECT_EQ(Page(), 1);
  // " Searching: " stands behind the message.
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_search_read_error", Dumps()));
}

// The attribute bytes of the cells of row (1-based) from column on, count cells, of a dump.
std::string Attributes(const std::string& dump, int row, int column, int count) {
  const std::size_t bar = dump.find("--\n");
  std::size_t at = bar + 3;
  for (int r = 1; r < row; ++r) at = dump.find('\n', at) + 1;
  return dump.substr(at + static_cast<std::size_t>(column - 1) * 2,
                     static_cast<std::size_t>(count) * 2);
}

TEST_F(Search, AHitIsShownUntilTheNextKey) {
  // Window 10,4 .. 60,12: the interior starts at column 11, row 5. currentLinkColour 5E.
  struct Case {
    const char* name;
    std::string body;
    int column;  // screen column of the shown hit on row 5, 0: none shown
  };
  const Case cases[] = {
      {"plain text", "find the needle here", 20},
      {"the first drawn occurrence", "{L 255 246}[needle]run{/L} needle", 15},
      {"inside a link", "{L 1 1}x{/L} a {L 1 1}needle{/L}", 15},
      {"interrupted by a colour", "nee{C 14 7}dle", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("<F3>needle<Enter><dump>Q<dump>");  // Q: a key that draws nothing
    Open(fixture::OneCategory({TextPage("One", "start", window), TextPage("Two", c.body, window),
                               TextPage("Three", "needle", window)}));
    viewer::RunViewer(0, "");
    std::vector<std::string> dumps = platform::TakeScriptDumps();
    ASSERT_EQ(dumps.size(), 2u);
    if (c.column == 0) {
      EXPECT_EQ(Page(), 3);  // not found on page 2: the search goes on
      continue;
    }
    EXPECT_EQ(Page(), 2);
    EXPECT_EQ(Attributes(dumps[0], 5, c.column, 6), "5E5E5E5E5E5E");
    EXPECT_NE(Attributes(dumps[1], 5, c.column, 6), "5E5E5E5E5E5E");  // gone at the next key
  }
  // The text is not changed, only its colour, and the hit shows after F4 as after F3.
  Start("<F3>needle<Enter><dump><F4><dump>");
  Open(fixture::OneCategory({TextPage("One", "start", window),
                             TextPage("Two", "find the needle here", window),
                             TextPage("Three", "one NEEDLE", window)}));
  viewer::RunViewer(0, "");
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_search_hit", Dumps()));
}

TEST_F(Search, HitListKeys) {
  const fixture::File file = fixture::OneCategory(
      {TextPage("One", "a needle on the current page", window), TextPage("Two", "nothing", window),
       TextPage("Three", "line 1\nline 2 with needle", window),
       TextPage("", "needle without a title", window)});
  struct Case {
    const char* keys;
    int page;
    std::string searchText;
  };
  const Case cases[] = {
      {"<S-F3>needle<Enter><Enter>", 1, "needle"},  // the current page is listed first
      {"<S-F3>needle<Enter><Down><Enter>", 3, "needle"},
      {"<S-F3>needle<Enter><End><Enter>", 4, "needle"},
      {"<S-F3>needle<Enter><End><Enter><BS>", 1, "needle"},   // through the history
      {"<S-F3>needle<Enter><Down><Esc>", 1, "needle"},        // Esc in the list stays
      {"<S-F3>needle<Esc><PgDn>", 2, ""},                     // Esc at the prompt stays
      {"<S-F3>nowhere<Enter><Esc><PgDn>", 2, "nowhere"},      // " Not found. <ESC>"
      {"<S-F3>needle<Enter><Down><Enter><F4>", 4, "needle"},  // F4 searches on with the text
      {"<S-F3>needle<Enter><dclick 10 5>", 3, "needle"},      // the mouse: a double click
      {"<S-F3>needle<Enter><click 10 6><click 10 6>", 4, "needle"},
      {"<S-F3>needle<Enter><wheeldown 1 1><Enter>", 4, "needle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    Open(file);
    viewer::RunViewer(0, "");
    EXPECT_EQ(Page(), c.page);
    EXPECT_EQ(viewer::Engine().searchText.View(), c.searchText);
    EXPECT_FALSE(viewer::Engine().readError);
  }
}

TEST_F(Search, HitListScreens) {
  // The list with titles and lines, then the chosen page with its hit shown.
  Start("<S-F3>needle<Enter><dump><Down><Enter><dump>");
  Open(fixture::OneCategory(
      {TextPage("One", "a needle on the current page", window), TextPage("Two", "nothing", window),
       TextPage("Three", "line 1\n{C 14 7}line{C 0 0} 2 with {R 3 *} needle", window),
       TextPage("", "needle without a title", window)}));
  viewer::RunViewer(0, "");
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_search_hit_list", Dumps()));
}

}  // namespace
