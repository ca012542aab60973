#include "viewer/page_list.h"

#include <gtest/gtest.h>

#include "viewer/session.h"
#include "viewer/viewer.h"

namespace {

using fixture::TextPage;
using PageList = fixture::ViewerSession;

fixture::Page Titled(std::string title, int effect = 0) {
  fixture::Page page = TextPage(std::move(title), "text");
  page.effect = effect;
  return page;
}

// Contents: Welcome, an untitled page, Keys twice. Keys: the function keys, an effect title.
fixture::File IndexFile() {
  fixture::File file;
  file.categories = {
      {"CONTENTS", {Titled("  Welcome  "), Titled(""), Titled("Keys"), Titled("Keys")}},
      {"EMPTY", {}},
      {"KEYS", {Titled("The function keys"), Titled("Moving-about", -1)}},
  };
  return file;
}

TEST_F(PageList, IndexEntriesNameEveryPageInFileOrder) {
  Start("");
  Open(IndexFile());
  const std::vector<viewer::PageEntry> expected = {
      {1, 1, "CONTENTS: Welcome"},  {1, 2, "CONTENTS: page 2"},        {1, 3, "CONTENTS: Keys (3)"},
      {1, 4, "CONTENTS: Keys (4)"}, {3, 5, "KEYS: The function keys"}, {3, 6, "KEYS: Moving-about"},
  };
  EXPECT_EQ(viewer::IndexEntries(), expected);
  // A title of 79 characters is cut to the list's width.
  Start("");
  Open(fixture::OneCategory({Titled(std::string(79, 'x'))}, "LONG"));
  const std::vector<viewer::PageEntry> cut = viewer::IndexEntries();
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].text, "LONG: " + std::string(70, 'x'));
}

TEST_F(PageList, TypeAheadMatchesTheStartOfAnyWord) {
  struct Case {
    const char* text;
    const char* prefix;
    bool matches;
  };
  const Case cases[] = {
      {"KEYS: The function keys", "fun", true},
      {"KEYS: The function keys", "FUNCTION K", true},  // across a blank
      {"KEYS: The function keys", "unc", false},        // not the start of a word
      {"KEYS: Moving-about", "ab", true},               // after a mark
      {"KEYS: Moving-about", "keys:", true},
      {"CONTENTS: page 2", "2", true},
      {"x", "", false},
      {"ab", "abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.prefix);
    EXPECT_EQ(viewer::MatchesWordStart(c.text, c.prefix), c.matches);
  }
}

TEST_F(PageList, IndexKeys) {
  struct Case {
    const char* keys;
    int category;
    int page;
  };
  const Case cases[] = {
      {"<F5><Enter>", 1, 1},  // the shown page is selected: nothing happens
      {"<F5><Down><Enter>", 1, 2},
      {"<F5><End><Enter>", 3, 6},
      {"<F5><End><Home><Enter>", 1, 1},
      {"<F5>fu<Enter>", 3, 5},           // a word of the title
      {"<F5>keys<Enter>", 1, 3},         // the first entry with a word "keys" after the shown one
      {"<F5>keysk<Enter>", 1, 4},        // no entry holds "keysk": k alone from the next entry
      {"<F5>fuq<Enter>", 3, 5},          // a key that matches nothing is not taken
      {"<F5>fu<BS><BS>a<Enter>", 3, 6},  // BackSpace takes typed keys back
      {"<F5><Down><Down><Esc>", 1, 1},   // Esc stays
      {"<F5>fu<Enter><BS>", 1, 1},       // the jump went through the history
      {"<F5>fu<Enter><BS><A-Right>", 3, 5},
      // The mouse: the entries are on rows 4 on, columns 3 to 78 (IndexFile's six: rows 4..9).
      {"<F5><click 10 5><Enter>", 1, 2},        // a click selects
      {"<F5><click 10 5><click 40 5>", 1, 2},   // a click on the selected entry opens it
      {"<F5><dclick 3 8>", 3, 5},               // so does a double click on any
      {"<F5><click 78 9><Enter>", 3, 6},        // the last column of the entries
      {"<F5><Down><click 10 3><Enter>", 1, 2},  // the header: nothing
      {"<F5><Down><click 2 5><Enter>", 1, 2},   // the frame: nothing
      {"<F5><Down><click 79 6><Enter>", 1, 2},
      {"<F5><Down><click 10 10><Enter>", 1, 2},  // below the entries: nothing
      {"<F5><Down><click 10 4><Esc>", 1, 1},     // Esc after a click stays
      {"<F5>fu<click 10 6>n<Enter>", 1, 3},  // a click ends the typed text: "n" alone finds nothing
      {"<F5><dclick 10 6><BS>", 1, 1},       // opened through the history
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    Open(IndexFile());
    viewer::RunViewer(0, "");
    EXPECT_EQ(viewer::Engine().navigation.currentCategory, c.category);
    EXPECT_EQ(Page(), c.page);
    EXPECT_FALSE(viewer::Engine().readError);
  }
}

// A double click on the selected entry: its first click opens the page, and its second lands
// there and is passed over, also on a link (page 2's is under row 5, where the entry was).
TEST_F(PageList, TheSecondClickOfADoubleClickThatOpenedIsPassedOver) {
  const fixture::File file = fixture::OneCategory(
      {TextPage("One", "first"), TextPage("Two", "\n\n\n{L 1 3}Three{/L}"), TextPage("Three", "")});
  struct Case {
    const char* keys;
    int page;
  };
  const Case cases[] = {
      {"<F5><Down><click 3 5><dclick 3 5>", 2},
      {"<F5><click 3 5><dclick 3 5>", 2},  // selected by the first click, opened by the second
      {"<F5><Down><click 3 5>x<dclick 3 5>", 3},  // after a key it is a double click of its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    Open(file);
    viewer::RunViewer(0, "");
    EXPECT_EQ(Page(), c.page);
  }
}

TEST_F(PageList, IndexScreens) {
  // The index over the page, with a typed prefix, and the page again after Esc.
  Start("<PgDn><F5><dump>fu<dump><Esc><dump>");
  Open(IndexFile());
  viewer::RunViewer(0, "");
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_index", fixture::Dumps()));
}

TEST_F(PageList, LongIndexScrolls) {
  std::vector<fixture::Page> pages;
  for (int p = 1; p <= 30; ++p) pages.push_back(Titled("Topic " + std::to_string(p)));
  struct Case {
    const char* keys;
    int page;
  };
  const Case cases[] = {
      {"<F5><PgDn><Enter>", 21},
      {"<F5><PgDn><PgDn><Enter>", 30},
      {"<F5><End><PgUp><Enter>", 10},
      {"<F5><Up><Enter>", 1},
      {"<F5>25<Enter>", 25},
      // The wheel scrolls by three entries, the selection with it, wherever it turns.
      {"<F5><wheeldown 40 12><Enter>", 4},
      {"<F5><wheeldown 1 1><wheeldown 80 25><wheelup 40 12><Enter>", 4},
      {"<F5><wheelup 40 12><Enter>", 1},
      {"<F5><End><wheeldown 40 12><Enter>", 30},
      {"<F5><wheeldown 40 12><click 10 5><Enter>", 5},  // entry rows count from the first shown
      {"<F5><End><click 10 4><Enter>", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    Open(fixture::OneCategory(pages));
    viewer::RunViewer(0, "");
    EXPECT_EQ(Page(), c.page);
  }
  Start("<F5><End><dump>");
  Open(fixture::OneCategory(pages));
  viewer::RunViewer(0, "");
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_index_scrolled", fixture::Dumps()));
  // Scrolled twice by the wheel, then an entry clicked.
  Start("<F5><wheeldown 40 12><wheeldown 40 12><dump><click 10 10><dump>");
  Open(fixture::OneCategory(pages));
  viewer::RunViewer(0, "");
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_index_mouse", fixture::Dumps()));
}

}  // namespace
