#include <gtest/gtest.h>

#include "console/screen.h"
#include "viewer/session.h"
#include "viewer/viewer.h"

namespace {

using fixture::Dumps;
using fixture::TextPage;
using PageDisplay = fixture::ViewerSession;

// Three pages in a window whose interior is 39 x 10: the middle one gets both scroll marks and
// the thumb in interior row 6 ((1 x 10) / 2 + 1).
fixture::File ThreePages() {
  const viewer::PageAttributes window = fixture::Window(10, 5, 50, 16);
  return fixture::OneCategory({
      TextPage("First page", "Top of the category.\nSee {L 1 2}Middle{/L}.", window),
      TextPage("Middle page",
               "Plain text line\n"
               "{C 78 112}Coloured to the edge\n"
               "{C 0 0}See {L 1 1}First{/L} or {L 1 3}Third{/L} page.\n"
               "{C 78 112}Red {L 1 1}link{/L} then plain\n"
               "{L 255 248}[ls -l]Show files{/L} runs a hidden command.",
               window),
      TextPage("Last page", "End.", window),
  });
}

TEST_F(PageDisplay, FrameHeadingMarksThumbLinksAndColours) {
  Start("<dump><PgDn><dump><Down><dump><PgDn><dump>");
  Open(ThreePages());
  viewer::RunViewer(0, "");
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_three_pages", Dumps()));
}

TEST_F(PageDisplay, MonochromeDisplayUsesTheMonochromeAttributes) {
  // Normal text 0x07, links bright 0x0F, the selected link reverse 0x70, the colour mark's
  // monochrome value 112 (0x70) reaching the right edge.
  Start("<PgDn><dump>", true);
  Open(ThreePages());
  viewer::RunViewer(0, "");
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_three_pages_mono", Dumps()));
}

TEST_F(PageDisplay, HiddenArgumentsStayInsideTheirLink) {
  // Only a link text that splits into "[argument]" and a visible text hides the argument; a "]"
  // after the link's end never swallows its closing mark, so every link stays where the link
  // list has it.
  struct Case {
    const char* name;
    const char* body;
    const char* shown;
    int secondColumn;  // interior column of link 2
  };
  const Case cases[] = {
      {"argument hidden", "{L 255 246}[DIR]Show{/L} {L 1 1}Next{/L}", "Show Next", 6},
      {"no closing bracket in the link", "{L 255 246}[abc{/L} x] {L 1 1}Next{/L}", "[abc x] Next",
       9},
      {"empty argument", "{L 255 249}[]abc{/L} {L 1 1}Next{/L}", "[]abc Next", 7},
      {"no visible text", "{L 255 247}[abc]{/L} {L 1 1}Next{/L}", "[abc] Next", 7},
      {"repeat inside the argument", "{L 255 248}[{R 3 x}]ab{/L} {L 1 1}Next{/L}", "ab Next", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("<Right><dump>");
    Open(fixture::OneCategory({TextPage("Links", c.body, fixture::Window(1, 1, 40, 5))}));
    viewer::RunViewer(0, "");
    const std::string shown(c.shown);
    EXPECT_EQ(testsupport::ScreenRowText(2).substr(1, shown.size()), shown);
    EXPECT_EQ(viewer::Engine().linkCount, 2);
    EXPECT_EQ(viewer::Engine().linkColumn[2], c.secondColumn);
    // The selected second link is highlighted over exactly its four cells.
    for (int i = 0; i < 6; ++i) {
      const int column = 1 + c.secondColumn + i;  // the window starts at screen column 1
      EXPECT_EQ(testsupport::ScreenAttr(column, 2), i < 4 ? 0x5E : 0x17) << column;
    }
  }
}

TEST_F(PageDisplay, CategoryNameInTheHeading) {
  struct Case {
    std::string title;
    int effect;
    std::string heading;
  };
  const Case cases[] = {
      {"Keys", 0, " MAIN. Keys "},
      {"Ends in a space ", 0, " MAIN. Ends in a space "},
      {"Plain", -1, " MAIN. Plain "},  // no effect byte: the whole title
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Start("");
    fixture::Page page = TextPage(c.title, "text", fixture::Window(1, 1, 40, 5));
    page.effect = c.effect;
    Open(fixture::OneCategory({page}));
    viewer::Engine().showCategoryInTitle = true;
    viewer::RunViewer(0, "");
    EXPECT_NE(testsupport::ScreenRowText(1).find("\xCD" + c.heading + "\xCD"), std::string::npos)
        << testsupport::ScreenRowText(1);
  }
}

TEST_F(PageDisplay, ThumbRow) {
  struct Case {
    int page, first, last, height, thumb;
  };
  const Case cases[] = {
      {2, 1, 3, 10, 6}, {1, 1, 3, 10, 1}, {3, 1, 3, 10, 11},  // DrawWindow limits it to 10
      {5, 5, 5, 10, 0}, {2, 1, 4, 10, 4},                     // 10 / 3 = 3.33 -> 3, + 1
      {3, 1, 5, 3, 3},                                        // 1.5 rounds up to 2, + 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page << " of " << c.first << ".." << c.last);
    EXPECT_EQ(viewer::ThumbRow(c.page, c.first, c.last, c.height), c.thumb);
  }
}

TEST_F(PageDisplay, KeepScreenDrawsOverTheLargerWindow) {
  Start("<Enter><dump>");
  Open(fixture::OneCategory({
      TextPage("Big", "Background text on a large page.\n\n{L 0 + 2}Small page{/L} over it.",
               fixture::Window(1, 1, 80, 25)),
      TextPage("Small", "Only this window is new.", fixture::Window(20, 8, 60, 14, 1)),
  }));
  viewer::RunViewer(0, "");
  EXPECT_TRUE(testsupport::MatchesGolden("viewer_keep_screen", Dumps()));
}

TEST_F(PageDisplay, RevealOrders) {
  struct Case {
    viewer::RevealEffect effect;
    std::vector<int> steps;
  };
  using viewer::RevealEffect;
  const Case cases[] = {
      {RevealEffect::RowsDown, {1, 2, 3}},
      {RevealEffect::RowsUp, {3, 2, 1}},
      {RevealEffect::ColumnsRight, {1, 2, 3, 4, 5}},
      {RevealEffect::ColumnsLeft, {5, 4, 3, 2, 1}},
      {RevealEffect::ColumnsInward, {1, 5, 2, 4, 3}},
      {RevealEffect::ColumnsOutward, {3, 4, 2, 5, 1}},
      {RevealEffect::AllAtOnce, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.effect));
    EXPECT_EQ(viewer::RevealOrder(c.effect, 3, 5), c.steps);
  }
  // An even number of columns meets in the middle the same way.
  EXPECT_EQ(viewer::RevealOrder(RevealEffect::ColumnsInward, 1, 4), (std::vector<int>{1, 4, 2, 3}));
  // Effect bytes 7..30 show everything at once.
  EXPECT_EQ(viewer::EffectOfByte(7), RevealEffect::AllAtOnce);
  EXPECT_EQ(viewer::EffectOfByte(26), RevealEffect::AllAtOnce);
}

// A page of effect e in a window with a 4 x 3 interior and delay parameter 10 (100 ms).
fixture::File RevealPage(int effect, uint8_t delay) {
  fixture::Page page = TextPage("R", "abcd\nefgh\nijkl", fixture::Window(1, 1, 6, 5));
  page.effect = effect;
  page.delay = delay;
  return fixture::OneCategory({page});
}

// The interior (4 x 3) of the reveal page in a shown screen, rows separated by "/".
std::string RevealInterior(const std::string& cells) {
  std::string interior;
  for (int row = 2; row <= 4; ++row) {
    if (row > 2) interior += "/";
    for (int column = 2; column <= 5; ++column) {
      interior += cells[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2)];
    }
  }
  return interior;
}

TEST_F(PageDisplay, RevealEffectsCopyCellsInTheirOrder) {
  struct Case {
    int effect;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {1, {"abcd/    /    ", "abcd/efgh/    ", "abcd/efgh/ijkl"}},
      {2, {"    /    /ijkl", "    /efgh/ijkl", "abcd/efgh/ijkl"}},
      {3, {"a   /e   /i   ", "ab  /ef  /ij  ", "abc /efg /ijk ", "abcd/efgh/ijkl"}},
      {4, {"   d/   h/   l", "  cd/  gh/  kl", " bcd/ fgh/ jkl", "abcd/efgh/ijkl"}},
      {5, {"a   /e   /i   ", "a  d/e  h/i  l", "ab d/ef h/ij l", "abcd/efgh/ijkl"}},
      {6, {"  c /  g /  k ", " bc / fg / jk ", " bcd/ fgh/ jkl", "abcd/efgh/ijkl"}},
      {0, {"abcd/efgh/ijkl"}},  // at once: one show of the whole page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    Start("");
    Open(RevealPage(c.effect, 10));
    platform::RecordShownScreens(true);
    viewer::DrawPage();
    std::vector<std::string> shown;
    for (const std::string& screen : platform::TakeShownScreens()) {
      shown.push_back(RevealInterior(screen));
    }
    EXPECT_EQ(shown, c.steps);
    EXPECT_EQ(testsupport::ScreenRowText(4).substr(1, 4), "ijkl");
  }
}

TEST_F(PageDisplay, RevealPausesTakeXTimesXMilliseconds) {
  struct Case {
    int effect;
    uint8_t delay;
    uint64_t ms;
  };
  const Case cases[] = {
      {1, 10, 3 * 100 + 100},                          // three rows, then the stage pause
      {2, 10, 3 * 100 + 100}, {3, 10, 4 * 100 + 100},  // four columns
      {5, 10, 4 * 100 + 100}, {6, 2, 4 * 4 + 4},
      {0, 10, 100},                       // at once, only the stage pause
      {7, 10, 100},           {1, 0, 0},  // X = 0: no pause at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "effect " << c.effect << " delay " << int(c.delay));
    Start("");
    Open(RevealPage(c.effect, c.delay));
    uint64_t before = platform::Milliseconds();
    viewer::Engine().currentPage = 1;
    viewer::DrawPage();
    EXPECT_EQ(platform::Milliseconds() - before, c.ms);
    EXPECT_EQ(testsupport::ScreenRowText(4).substr(0, 6),
              "\xBA"
              "ijkl\xBA");
  }
  // The longest delay parameter: 245 x 245 ms, just over a minute.
  Start("");
  Open(RevealPage(0, 245));
  uint64_t before = platform::Milliseconds();
  viewer::DrawPage();
  EXPECT_EQ(platform::Milliseconds() - before, 245u * 245u);
}

TEST_F(PageDisplay, AKeyCutsTheRevealShortAndIsNotConsumed) {
  // The key arrives 250 ms into a reveal of 400 ms: the rest runs without pauses, and the key is
  // still there for the key loop.
  Start("<wait 250>Q");
  Open(RevealPage(1, 10));
  uint64_t before = platform::Milliseconds();
  viewer::DrawPage();
  EXPECT_EQ(platform::Milliseconds() - before, 250u);
  EXPECT_EQ(testsupport::ScreenRowText(4).substr(0, 6),
            "\xBA"
            "ijkl\xBA");
  ASSERT_TRUE(platform::KeyWaiting());
  EXPECT_EQ(platform::ReadKey().character, 'Q');
}

TEST_F(PageDisplay, StagesOverlayAndOnlyTheFirstHasTheEffect) {
  // Stage 2 writes over stage 1 from the top-left; cells it does not reach keep stage 1.
  fixture::Page page = TextPage("Stages", "11111\n22222{S 10}AB\nC", fixture::Window(1, 1, 7, 5));
  page.effect = 3;
  Start("");
  Open(fixture::OneCategory({page}));
  uint64_t before = platform::Milliseconds();
  viewer::DrawPage();
  // Stage 1 (ended by X = 10): five columns of 100 ms and the stage pause; stage 2 (the final
  // X = 0) at once, without the effect.
  EXPECT_EQ(platform::Milliseconds() - before, 600u);
  EXPECT_EQ(testsupport::ScreenRowText(2).substr(0, 7),
            "\xBA"
            "AB111\xBA");
  EXPECT_EQ(testsupport::ScreenRowText(3).substr(0, 7),
            "\xBA"
            "C2222\xBA");
}

TEST_F(PageDisplay, OversizedTextIsDroppedAtTheWindowEdges) {
  // Lines longer than the interior and more lines than rows: nothing lands outside the window.
  std::string body;
  for (int i = 0; i < 30; ++i) body += std::string(100, static_cast<char>('A' + i % 26)) + "\n";
  body += "{L 1 1}" + std::string(90, 'z') + "{/L}";
  Start("<End><dump>");
  Open(fixture::OneCategory({TextPage("Wide", body, fixture::Window(30, 10, 40, 14))}));
  viewer::RunViewer(0, "");
  for (int row = 1; row <= 25; ++row) {
    std::string text = testsupport::ScreenRowText(row);
    SCOPED_TRACE(row);
    if (row < 10 || row > 14) {
      EXPECT_EQ(text, std::string(80, ' '));
    } else {
      EXPECT_EQ(text.substr(0, 29), std::string(29, ' '));
      EXPECT_EQ(text.substr(40), std::string(40, ' '));
    }
  }
}

TEST_F(PageDisplay, PageWithoutTextLines) {
  // No CR at all: the title ends before the final stage end; the interior stays blank.
  Start("<dump>");
  Open(fixture::OneCategory({TextPage("Empty page", "", fixture::Window(5, 3, 30, 7))}));
  viewer::RunViewer(0, "");
  EXPECT_EQ(testsupport::ScreenRowText(3).substr(4, 26),
            "\xC9" + std::string(7, '\xCD') + "Empty page" + std::string(7, '\xCD') + "\xBB");
  EXPECT_EQ(testsupport::ScreenRowText(4).substr(4, 26), "\xBA" + std::string(24, ' ') + "\xBA");
}

}  // namespace

namespace {

// The text of interior row r of a stage's image.
std::string StageRow(const viewer::PageStage& stage, int r, int columns) {
  std::string text;
  for (int c = 0; c < columns; ++c) {
    text.push_back(static_cast<char>(
        stage.image[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].character));
  }
  return text;
}

void CollectStage(const viewer::PageStage& stage, void* context) {
  static_cast<std::vector<viewer::PageStage>*>(context)->push_back(stage);
}

// The layout alone, without a screen: stages in order with their pauses, the images overlaid,
// links placed, hidden arguments and cut text left out, colours kept to the line's end.
TEST(PageLayout, StagesLinksAndColoursWithoutDrawing) {
  const std::string body = fixture::Body(
      "ab{L 1 2}cd{/L}\n{C 30 112}x\n{S 7}Z{L 255 248}[rm x]run{/L}" + std::string(20, 'w'));
  viewer::PageLayoutInput input;
  input.body = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size());
  input.rows = 3;
  input.columns = 8;
  input.textColour = 0x17;
  input.linkColour = 0x1E;
  input.currentLinkColour = 0x5E;
  std::vector<viewer::PageStage> stages;
  const viewer::PageLayout layout = viewer::LayOutPage(input, CollectStage, &stages);
  ASSERT_EQ(stages.size(), 2u);
  EXPECT_TRUE(stages[0].ended);
  EXPECT_EQ(stages[0].delay, 49);
  EXPECT_EQ(StageRow(stages[0], 0, 8), "abcd    ");
  EXPECT_EQ(StageRow(stages[0], 1, 8), "x       ");
  EXPECT_EQ(stages[0].image[0][2].attribute, 0x1E);
  EXPECT_EQ(stages[0].image[1][7].attribute, 30);  // the colour runs to the line's end
  // The second stage writes over the first from the top left; the body just stops.
  EXPECT_FALSE(stages[1].ended);
  EXPECT_EQ(stages[1].delay, 49);
  EXPECT_EQ(StageRow(stages[1], 0, 8), "Zrunwwww");
  EXPECT_EQ(StageRow(stages[1], 1, 8), "x       ");
  EXPECT_EQ(layout.linkRow[1], 1);
  EXPECT_EQ(layout.linkColumn[1], 3);
  EXPECT_EQ(layout.linkRow[2], 1);
  EXPECT_EQ(layout.linkColumn[2], 2);
  EXPECT_EQ(layout.drawnCell[1].column, 1);  // "a"
  EXPECT_EQ(layout.drawnCell[2].column, 2);  // "b"
}

}  // namespace
