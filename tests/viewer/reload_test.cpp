// A new version of the open file put in its place (a live view): the reader keeps their place
// by category name and page, history and bookmarks keep what still exists, and the shown page is
// drawn whole when it did not change.
#include <gtest/gtest.h>

#include "viewer/session.h"
#include "viewer/viewer.h"

namespace {

using fixture::TextPage;
using Reload = fixture::ViewerSession;

// Categories of the given names, each with pages of the given count ("NAME pN" as text, one
// link to the next page of the category on each).
fixture::File Categories(std::vector<std::pair<std::string, int>> shape) {
  fixture::File file;
  for (const auto& [name, pages] : shape) {
    fixture::Category category{name, {}};
    for (int p = 1; p <= pages; ++p) {
      category.pages.push_back(
          TextPage(name + " p" + std::to_string(p),
                   name + " page " + std::to_string(p) + "\n{L 0 1}first{/L} {L 0 2}second{/L}"));
    }
    file.categories.push_back(category);
  }
  return file;
}

std::string ShownCategory() {
  const viewer::ViewerEngine& e = viewer::Engine();
  return std::string(e.categoryNames[e.navigation.currentCategory].View());
}

TEST(ReloadPlace, FallsBackWhereThePlaceIsGone) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> after;
    const char* category;  // where the reader is after the reload
    int pageInCategory;
  };
  // The reader is on KEYS page 3 of MAIN(2) KEYS(4) END(1).
  const Case cases[] = {
      {"the same file", {{"MAIN", 2}, {"KEYS", 4}, {"END", 1}}, "KEYS", 3},
      {"a category before it", {{"NEW", 1}, {"MAIN", 2}, {"KEYS", 4}}, "KEYS", 3},
      {"its page gone", {{"MAIN", 2}, {"KEYS", 2}}, "KEYS", 2},
      {"its category gone", {{"MAIN", 3}, {"END", 1}}, "MAIN", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir = testsupport::EnterTempDir();
    testsupport::StartKeys("");
    console::ResetConsole();
    viewer::ResetViewer();
    ASSERT_EQ(viewer::OpenHelpBytes(
                  "live.hlp", fixture::Build(Categories({{"MAIN", 2}, {"KEYS", 4}, {"END", 1}}))),
              viewer::OpenResult::Ok);
    viewer::ViewerEngine& e = viewer::Engine();
    e.navigation.currentCategory = 2;
    e.currentPage = 5;  // KEYS page 3
    e.navigation.categoryPage[2] = 5;
    e.navigation.pageLink[5] = 2;
    ASSERT_EQ(viewer::ReloadHelpBytes(fixture::Build(Categories(c.after))), viewer::OpenResult::Ok);
    EXPECT_EQ(ShownCategory(), c.category);
    const int first = e.firstPage[e.navigation.currentCategory];
    EXPECT_EQ(e.currentPage - first + 1, c.pageInCategory);
    EXPECT_EQ(e.navigation.categoryPage[e.navigation.currentCategory], e.currentPage);
    // The selected link (2) exists on every page of these files.
    EXPECT_EQ(e.navigation.pageLink[e.currentPage], c.pageInCategory == 3 ? 2 : 1);
    viewer::ResetViewer();
    testsupport::LeaveTempDir(dir);
  }
}

TEST_F(Reload, HistoryForwardAndBookmarksKeepWhatStillExists) {
  Start("");
  Open(Categories({{"MAIN", 3}, {"KEYS", 2}}));
  viewer::ViewerEngine& e = viewer::Engine();
  viewer::ViewerState& n = e.navigation;
  // History, oldest first: MAIN 1, KEYS 2 (page 5), MAIN 3; forward: KEYS 1; bookmarks on
  // KEYS 2 and MAIN 3.
  n.history[1] = viewer::HistoryEntry{1, 1, 1};
  n.history[2] = viewer::HistoryEntry{2, 5, 2};
  n.history[3] = viewer::HistoryEntry{1, 3, 1};
  n.historyIndex = 3;
  n.forward[0] = viewer::HistoryEntry{2, 4, 1};
  n.forwardCount = 1;
  n.bookmarks[1] = viewer::Bookmark{2, 5};
  n.bookmarks[2] = viewer::Bookmark{1, 3};
  n.currentCategory = 1;
  e.currentPage = 2;
  // KEYS loses its second page and moves first; MAIN keeps its three.
  ASSERT_EQ(viewer::ReloadHelpBytes(fixture::Build(Categories({{"KEYS", 1}, {"MAIN", 3}}))),
            viewer::OpenResult::Ok);
  EXPECT_EQ(n.historyIndex, 2);
  EXPECT_EQ(n.history[1], (viewer::HistoryEntry{2, 2, 1}));  // MAIN 1
  EXPECT_EQ(n.history[2], (viewer::HistoryEntry{2, 4, 1}));  // MAIN 3
  EXPECT_EQ(n.history[3].page, 0);
  EXPECT_EQ(n.forwardCount, 1);
  EXPECT_EQ(n.forward[0], (viewer::HistoryEntry{1, 1, 1}));  // KEYS 1
  EXPECT_EQ(n.bookmarks[1].category, 0);                     // KEYS 2 is gone
  EXPECT_EQ(n.bookmarks[2], (viewer::Bookmark{2, 4}));
  EXPECT_EQ(e.currentPage, 3);  // MAIN 2
}

TEST_F(Reload, TheShownPageIsDrawnWholeUnlessItChanged) {
  // A page revealed column by column with a pause after its stage: 40 columns of 100 ms.
  fixture::Page page = TextPage("Slow", "Slow page{S 10}", fixture::Window(1, 1, 42, 5));
  page.effect = 3;
  fixture::File file = fixture::OneCategory({page});
  Start("");
  Open(file);
  viewer::DrawPage();
  for (const bool changed : {false, true}) {
    SCOPED_TRACE(changed ? "changed" : "the same");
    if (changed) file.categories[0].pages[0].body = fixture::Body("Slower page{S 10}");
    ASSERT_EQ(viewer::ReloadHelpBytes(fixture::Build(file)), viewer::OpenResult::Ok);
    const uint64_t before = platform::Milliseconds();
    viewer::DrawPage();
    EXPECT_EQ(platform::Milliseconds() - before, changed ? 4100u : 0u);
  }
}

TEST_F(Reload, AFileThatIsNotValidLeavesTheOldOne) {
  Start("");
  Open(Categories({{"MAIN", 2}}));
  viewer::Engine().currentPage = 2;
  EXPECT_EQ(viewer::ReloadHelpBytes("HH1 broken"), viewer::OpenResult::NotValid);
  EXPECT_EQ(viewer::Engine().currentPage, 2);
  EXPECT_EQ(viewer::Engine().pageCount, 2);
  uint32_t length = 0;
  EXPECT_TRUE(viewer::ReadPage(2, length));
}

}  // namespace
