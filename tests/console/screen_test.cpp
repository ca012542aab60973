// Screen and windows: frames with headings, marks and thumb, screen and row save/restore, the
// outside-restores, direct writes and their bounds, the status line, reading the screen back,
// display detection, and console text output in a window.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/golden.h"

namespace {

class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartKeys("");
    console::ResetConsole();
  }
};

// Fills the screen with one character per row ('A' + row - 1) in attr.
void FillScreen(char base, uint8_t attr) {
  for (int row = 1; row <= 25; ++row) {
    console::FillCells(static_cast<uint8_t>(base + row - 1), attr, 1, row, 80);
  }
}

TEST_F(Screen, DrawWindowHeadingsMarksAndThumb) {
  struct Case {
    const char* heading;
    uint8_t style, colour;
    int x, y, width, height;
    uint8_t marks;
    int thumb;
  };
  const Case cases[] = {
      {"", 1, 0x1F, 2, 2, 12, 2, 0, 0},                          // empty heading: unbroken top line
      {"A much too long heading", 2, 0x2F, 20, 2, 10, 2, 0, 0},  // cut to 10
      {"abc", 1, 0x3F, 36, 2, 10, 2, 0, 0},                      // starts in interior column 4
      {"ab", 2, 0x4F, 52, 2, 11, 3, 3, 1},                       // odd spare falls on the right
      {"up", 2, 0x5F, 2, 8, 12, 4, 1, 3},                        // up arrow, thumb in row 3
      {"down", 1, 0x6F, 20, 8, 12, 4, 2, 9},                     // down arrow, thumb past height
      {"blank", 0, 0x70, 38, 8, 10, 2, 0, 0},                    // style 0: spaces
      {"style 7", 7, 0x1E, 54, 8, 12, 2, 0, 0},                  // above 2 draws as 2
      {"edge", 1, 0x07, 70, 20, 14, 8, 3, 2},                    // runs off the screen: clipped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    console::DrawWindow(c.heading, 1, c.style, c.colour, c.x, c.y, c.width, c.height, c.marks,
                        c.thumb);
    const console::ConsoleState& s = console::Console();
    if (c.x + c.width <= 80 && c.y + c.height <= 25) {
      EXPECT_EQ(s.textWindow,
                (console::TextWindow{static_cast<uint8_t>(c.x + 1), static_cast<uint8_t>(c.y + 1),
                                     static_cast<uint8_t>(c.x + c.width),
                                     static_cast<uint8_t>(c.y + c.height)}));
    }
    EXPECT_EQ(s.textAttr, c.colour);
  }
  // Heading "abc" in an interior of 10: interior columns 4..6 are screen columns 40..42.
  EXPECT_EQ(testsupport::ScreenRowText(2).substr(36, 10),
            "\xC4\xC4\xC4"
            "abc\xC4\xC4\xC4\xC4");
  EXPECT_TRUE(testsupport::MatchesGolden("console_draw_window", testsupport::ScreenNow()));
}

// Windows partly or wholly off the screen draw only their visible cells and leave a text
// window that lies on the screen.
TEST_F(Screen, DrawWindowOffTheScreen) {
  struct Case {
    int x, y, width, height;
  };
  const Case cases[] = {{-5, -3, 10, 4}, {70, 20, 200, 100}, {80, 25, 5, 5}, {100, 40, 3, 3},
                        {1, 1, 0, 0},    {3, 3, -4, -2},     {1, 1, 78, 23}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    platform::SetCursor(5, 5);
    platform::SetVideoMode(3);
    console::DrawWindow("heading", 1, 1, 0x1F, c.x, c.y, c.width, c.height, 3, 2);
    const console::TextWindow w = console::Console().textWindow;
    EXPECT_TRUE(w.x1 >= 1 && w.x1 <= w.x2 && w.x2 <= 80);
    EXPECT_TRUE(w.y1 >= 1 && w.y1 <= w.y2 && w.y2 <= 25);
    console::WriteText("some text after it");  // lands in the screen, whatever the window
  }
  // The full-screen frame: corners in all four screen corners.
  EXPECT_EQ(testsupport::ScreenRowText(1).front(), '\xDA');
  EXPECT_EQ(testsupport::ScreenRowText(25).front(), '\xC0');
  EXPECT_EQ(testsupport::ScreenRowText(25).back(), '\x12');
}

TEST_F(Screen, DrawWindowLeavesTheInteriorUnlessCleared) {
  FillScreen('a', 0x07);
  console::DrawWindow("keep", 0, 1, 0x1F, 5, 3, 6, 2, 0, 0);
  EXPECT_EQ(testsupport::ScreenRowText(4).substr(5, 6), "dddddd");
  EXPECT_EQ(testsupport::ScreenAttr(6, 4), 0x07);
  console::DrawWindow("clear", 1, 1, 0x1F, 5, 3, 6, 2, 0, 0);
  EXPECT_EQ(testsupport::ScreenRowText(4).substr(5, 6), "      ");
  EXPECT_EQ(testsupport::ScreenAttr(6, 4), 0x1F);
  int column = 0, row = 0;
  platform::GetCursor(column, row);
  EXPECT_EQ(column, 6);
  EXPECT_EQ(row, 4);
}

TEST_F(Screen, RestoreOutsideWindow) {
  FillScreen('A', 0x07);
  console::SaveScreen();
  ASSERT_TRUE(console::HasSavedScreen());
  FillScreen('a', 0x70);
  const std::string covered = testsupport::ScreenNow();
  console::RestoreOutsideWindow(1, 1, 80, 25);
  EXPECT_EQ(testsupport::ScreenNow(), covered);  // nothing lies outside the full screen
  console::RestoreOutsideWindow(10, 5, 20, 8);
  EXPECT_TRUE(testsupport::MatchesGolden("console_restore_outside", testsupport::ScreenNow()));
}

TEST_F(Screen, RestoreBandOutsideStaysInTheBand) {
  FillScreen('A', 0x07);
  std::vector<uint8_t> band(static_cast<std::size_t>(6 * console::rowBytes));
  console::ScreenState state;
  console::SaveRows(band, state, 10, 15);
  FillScreen('a', 0x70);
  console::RestoreBandOutside(band, 10, 15, 30, 12, 50, 13);
  struct Row {
    int row;
    std::string want;
  };
  const Row rows[] = {
      {9, std::string(80, 'i')},   // above the band: untouched
      {10, std::string(80, 'J')},  // band rows above the rectangle: whole
      {11, std::string(80, 'K')},
      {12, std::string(29, 'L') + std::string(21, 'l') + std::string(30, 'L')},
      {13, std::string(29, 'M') + std::string(21, 'm') + std::string(30, 'M')},
      {14, std::string(80, 'N')},
      {15, std::string(80, 'O')},
      {16, std::string(80, 'p')},  // below the band: untouched
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    EXPECT_EQ(testsupport::ScreenRowText(r.row), r.want);
  }
}

TEST_F(Screen, SaveAndRestoreScreen) {
  FillScreen('A', 0x1E);
  console::SaveScreen();
  console::DrawWindow("over", 1, 2, 0x4F, 10, 5, 30, 10, 0, 0);
  console::RestoreScreen();
  EXPECT_EQ(testsupport::ScreenRowText(5), std::string(80, 'E'));
  EXPECT_EQ(testsupport::ScreenAttr(20, 10), 0x1E);
  const console::ConsoleState& s = console::Console();
  EXPECT_EQ(s.textWindow, console::TextWindow{});
  EXPECT_EQ(s.textAttr, s.startAttr);
  int column = 0, row = 0;
  platform::GetCursor(column, row);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 24);
}

TEST_F(Screen, WithoutMemorySavingAndRestoringDoNothing) {
  // Exactly 4000 bytes free is not enough: more than 4000 must be free.
  platform::SetMemoryLimit(4000);
  FillScreen('A', 0x07);
  console::SaveScreen();
  EXPECT_FALSE(console::HasSavedScreen());
  EXPECT_EQ(platform::FreeMemory(), 4000u);
  FillScreen('a', 0x07);
  console::RestoreScreen();
  console::RestoreOutsideWindow(10, 5, 20, 8);
  EXPECT_EQ(testsupport::ScreenRowText(1), std::string(80, 'a'));
  // A later save with memory to spare claims the copy once.
  platform::SetMemoryLimit(640 * 1024);
  console::SaveScreen();
  console::SaveScreen();
  EXPECT_TRUE(console::HasSavedScreen());
  EXPECT_EQ(platform::FreeMemory(), 640u * 1024 - 4000);
}

TEST_F(Screen, SaveRowsAndRestoreRowsKeepWindowAttributeAndCursor) {
  FillScreen('A', 0x07);
  console::Window(5, 3, 40, 20);
  console::TextAttr(0x3A);
  console::GotoXY(7, 4);
  std::vector<uint8_t> rows(static_cast<std::size_t>(3 * console::rowBytes));
  console::ScreenState saved;
  console::SaveRows(rows, saved, 10, 12);
  EXPECT_EQ(saved, (console::ScreenState{0x3A, 7, 4, 5, 3, 40, 20}));

  console::DrawWindow("box", 1, 2, 0x70, 1, 9, 60, 2, 0, 0);
  console::RestoreRows(rows, saved, 10, 12);
  // Row 9 was not saved: the frame stays there.
  EXPECT_EQ(testsupport::ScreenRowText(9)[0], '\xC9');
  for (int row = 10; row <= 12; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(testsupport::ScreenRowText(row), std::string(80, static_cast<char>('A' + row - 1)));
  }
  EXPECT_EQ(console::CurrentScreenState(), saved);
  EXPECT_EQ(console::WhereX(), 7);
  EXPECT_EQ(console::WhereY(), 4);
}

TEST_F(Screen, DirectWritesStayInsideVideoMemory) {
  struct Case {
    const char* name;
    int column, row;
    std::string text;
    int wantColumn, wantRow;  // where the last written cell is
    int cells;                // cells written
  };
  const Case cases[] = {
      {"fits", 10, 3, "hello", 14, 3, 5},
      {"runs into the next row", 78, 4, "abcde", 2, 5, 5},
      {"cut at the end of the screen", 75, 25, std::string(40, 'z'), 80, 25, 6},
      {"start off the screen", 81, 25, "x", 0, 0, 0},
      {"row off the screen", 1, 26, "x", 0, 0, 0},
      {"column zero", 0, 1, "x", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SetVideoMode(3);
    const std::string before = testsupport::ScreenNow();
    console::WriteDirect(0x4E, c.column, c.row, c.text);
    int changed = 0;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        if (testsupport::ScreenAttr(column, row) == 0x4E) ++changed;
      }
    }
    EXPECT_EQ(changed, c.cells);
    if (c.cells > 0) {
      EXPECT_EQ(testsupport::ScreenAttr(c.wantColumn, c.wantRow), 0x4E);
    } else {
      EXPECT_EQ(testsupport::ScreenNow(), before);
    }
  }
  // The cursor, which lies in memory next to the cells, is untouched by a long write.
  platform::SetCursor(3, 7);
  console::WriteDirect(0x07, 1, 25, std::string(300, 'q'));
  int column = 0, row = 0;
  platform::GetCursor(column, row);
  EXPECT_EQ(column, 3);
  EXPECT_EQ(row, 7);
}

TEST_F(Screen, WriteInWindowStatusLineAndReadingBack) {
  console::Window(11, 6, 30, 9);
  console::WriteInWindow(0x1F, 2, 3, "inside");
  EXPECT_EQ(testsupport::ScreenRowText(8).substr(11, 6), "inside");
  EXPECT_EQ(testsupport::ScreenAttr(12, 8), 0x1F);
  // The window's width is 20; its row is read without the right-most column.
  console::WriteDirect(0x07, 11, 8, "0123456789012345678X");
  EXPECT_EQ(console::ReadWindowRow(3), "0123456789012345678");
  EXPECT_EQ(console::ReadScreenRow(8).size(), 80u);
  EXPECT_EQ(console::ReadScreenRow(8).substr(10, 20), "0123456789012345678X");
  EXPECT_EQ(console::ReadScreenRow(0), "");

  console::Console().statusAttr = 0x30;
  console::StatusLine("status");
  EXPECT_EQ(testsupport::ScreenRowText(25), "status" + std::string(74, ' '));
  EXPECT_EQ(testsupport::ScreenAttr(80, 25), 0x30);
  console::StatusLine(std::string(90, 's'));
  EXPECT_EQ(testsupport::ScreenRowText(25), std::string(80, 's'));
  EXPECT_EQ(testsupport::ScreenRowText(24), std::string(80, ' '));
}

TEST_F(Screen, DisplayKindAndCursor) {
  EXPECT_TRUE(console::IsColourDisplay());
  EXPECT_EQ(console::VideoSegment(), 0xB800);
  console::Console().forceMono = true;
  EXPECT_FALSE(console::IsColourDisplay());
  EXPECT_EQ(console::VideoSegment(), 0xB800);  // the adapter is still a colour one

  testsupport::StartKeys("", true);
  console::ResetConsole();
  EXPECT_FALSE(console::IsColourDisplay());
  EXPECT_EQ(console::VideoSegment(), 0xB000);

  console::ParkCursor();
  int column = 0, row = 0;
  platform::GetCursor(column, row);
  EXPECT_EQ(row, 26);
  FillScreen('A', 0x07);
  console::Window(10, 10, 20, 20);
  console::ClearFullScreen(0x1E);
  EXPECT_EQ(testsupport::ScreenRowText(1), std::string(80, ' '));
  EXPECT_EQ(testsupport::ScreenAttr(80, 25), 0x1E);
  EXPECT_EQ(console::Console().textWindow, console::TextWindow{});
  platform::GetCursor(column, row);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 24);
}

TEST_F(Screen, ConsoleTextWrapsAndScrollsInsideTheWindow) {
  FillScreen('.', 0x07);
  console::Window(10, 5, 21, 8);  // 12 columns, 4 rows
  console::TextAttr(0x1F);
  console::ClrScr();
  console::WriteLine("first line");
  console::WriteText("a line that wraps twice over");  // 28 characters: 3 rows
  EXPECT_EQ(console::WhereX(), 5);
  EXPECT_EQ(console::WhereY(), 4);
  console::WriteText("\r\nscrolled");  // the window scrolls; "first line" leaves
  console::WriteText("\rS");           // CR back to column 1
  console::WriteText("\x08\x08");      // BS does not pass column 1
  console::GotoXY(4, 1);
  console::ClrEol();
  EXPECT_EQ(console::WhereX(), 4);
  console::GotoXY(13, 1);  // outside the window: ignored
  EXPECT_EQ(console::WhereX(), 4);
  EXPECT_TRUE(testsupport::MatchesGolden("console_text_window", testsupport::ScreenNow()));
}

TEST_F(Screen, WritingTheLastCellScrollsTheWindow) {
  console::Window(1, 1, 80, 25);
  console::TextAttr(0x07);
  console::GotoXY(1, 1);
  console::WriteText("top");
  console::GotoXY(1, 25);
  console::WriteText(std::string(80, 'x'));  // the cursor moves past the bottom row
  EXPECT_EQ(testsupport::ScreenRowText(24), std::string(80, 'x'));
  EXPECT_EQ(testsupport::ScreenRowText(25), std::string(80, ' '));
  EXPECT_EQ(console::WhereX(), 1);
  EXPECT_EQ(console::WhereY(), 25);
}

}  // namespace

namespace {

TEST_F(Screen, AWindowStoredOffTheScreenIsPutRight) {
  // Hosts may store textWindow directly; nonsense there must not send output off the screen.
  console::Console().textWindow = console::TextWindow{90, 30, 10, 5};
  console::WriteText("xyz");
  console::ClrEol();
  EXPECT_EQ(console::Console().textWindow, (console::TextWindow{80, 25, 80, 25}));
  // A one-cell window: each character scrolls out of it again, and nothing else changes.
  EXPECT_EQ(testsupport::ScreenRowText(25), std::string(80, ' '));
  EXPECT_EQ(testsupport::ScreenRowText(24), std::string(80, ' '));
  EXPECT_EQ(console::WhereX(), 1);
}

}  // namespace
