// The list picker, the text field and the entry sort.
#include "console/pick_list.h"

#include <gtest/gtest.h>

#include "console/screen.h"
#include "platform/platform.h"
#include "support/golden.h"

namespace console {
namespace {

const ListColours fileColours{0x71, 0x74, 0x71, 0x4E};

class PickListTest : public ::testing::Test {
 protected:
  // Every test here queues its own keys with StartKeys, so only the console's state needs
  // resetting between them.
  void SetUp() override { console::ResetConsole(); }
};

// Entry numbers count from 1, as PickList's selection does, so the text " entry 30" is at index
// 29. The leading blank is part of each entry.
std::vector<std::string> Numbered(int n) {
  std::vector<std::string> entries;
  for (int i = 1; i <= n; ++i) entries.push_back(" entry " + std::to_string(i));
  return entries;
}

// A result of 0 means Enter and -1 means Esc. Any other result is the 1-based position of the
// pressed key in the exit list. Esc still leaves the selection where it stood, and an exit key
// reports the entry reached so far: Down then F3 from entry 2 gives result 2 with entry 3
// selected.
TEST_F(PickListTest, KeysMoveAndChoose) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    // A height of 11 therefore shows 10 entries, which is why Ctrl-End from entry 3 of 30 lands on
    // 10 and not on 30.
    int height;  // entry rows + 1
    // When true, a typed letter is compared with the first non-blank character of an entry,
    // ignoring case. When false, it may match further inside: "x" finds the X in " mAX".
    bool firstLetter;
    int16_t selected;
    const char* keys;
    int result;
    int16_t wantSelected;
  };
  // Typing "a" from entry 1 goes to 3, then 5, then wraps round to 1, so three presses end where
  // they began.
  const std::vector<std::string> fruit = {" apple", " Banana", "   avocado", "cherry", " apricot"};
  // A leading byte 1 marks an entry that cannot be chosen. Opening on entry 1 moves to 2, Down
  // from 2 skips to 4, and Down from 4 stays because only a separator follows.
  const std::vector<std::string> separated = {"\x01---", " one", "\x01---", " two", "\x01---"};
  const Case cases[] = {
      {"opens past a separator", separated, 4, true, 1, "<Enter>", 0, 2},
      {"down skips separators", separated, 4, true, 2, "<Down><Enter>", 0, 4},
      {"down at the end stays", separated, 4, true, 4, "<Down><Down><Enter>", 0, 4},
      {"up skips separators", separated, 4, true, 4, "<Up><Enter>", 0, 2},
      {"letters cycle", fruit, 6, true, 1, "aaa<Enter>", 0, 1},
      {"letter after blanks", fruit, 6, true, 1, "a<Enter>", 0, 3},
      {"no match keeps", fruit, 6, true, 2, "z<Enter>", 0, 2},
      {"anywhere, upper case only", {" max", " mAX", " XY"}, 4, false, 1, "x<Enter>", 0, 2},
      {"pgdn stops at the last", Numbered(30), 11, true, 1, "<PgDn><PgDn><PgDn><PgDn><Enter>", 0,
       30},
      {"pgup stops at the first", Numbered(30), 11, true, 25, "<PgUp><PgUp><PgUp><PgUp><Enter>", 0,
       1},
      {"end and home", Numbered(30), 11, true, 5, "<End><Enter>", 0, 30},
      {"home", Numbered(30), 11, true, 17, "<Home><Enter>", 0, 1},
      {"ctrl-end is last visible", Numbered(30), 11, true, 3, "<C-End><Enter>", 0, 10},
      {"ctrl-home is first visible", Numbered(30), 11, true, 8, "<C-Home><Enter>", 0, 1},
      {"esc", Numbered(3), 4, true, 2, "<Esc>", -1, 2},
      {"exit key", Numbered(3), 4, true, 2, "<Down><F3>", 2, 3},
      {"other keys ignored", Numbered(3), 4, true, 1, "<F5>1<Tab><Enter>", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::StartKeys(c.keys);
    int16_t selected = c.selected;
    // The first shown entry starts at 1 even where the selection is far below it, such as 25 with
    // ten rows, so PickList has to bring the selection into view itself.
    int16_t first = 1;
    // The exit list holds the scan codes of F1 and F3. F3 is the second, hence result 2, while F5
    // is not listed and is ignored.
    const int result = PickList(selected, first, c.firstLetter, "\x3B\x3D", " T ", " header",
                                c.entries, ListPlace{3, 3, 20, c.height}, fileColours);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(selected, c.wantSelected);
    // The first shown entry may not lie after the selection, or the selected entry would be
    // scrolled off the top.
    EXPECT_TRUE(first >= 1 && first <= selected) << first;
  }
}

TEST_F(PickListTest, ScrollBarMarkAndIndicators) {
  // 100 entries in 19 rows, the selection on entry 51: the mark stands at row 11 of the frame.
  testsupport::StartKeys("<Enter>");
  int16_t selected = 51;
  int16_t first = 1;
  ASSERT_EQ(PickList(selected, first, true, "", "", " h", Numbered(100), ListPlace{10, 2, 20, 20},
                     fileColours),
            0);
  // The frame's left border is in column 10, then come 20 interior columns, so the right border is
  // column 31. Row texts are indexed from 0, which gives index 30 below.
  const int rightBorder = 10 + 20 + 1;
  for (int r = 1; r <= 20; ++r) {
    SCOPED_TRACE(r);
    // The cast matters where char is signed: 0xFE would otherwise compare as a negative number. In
    // code page 437, 0xFE is the small square used as the mark and 0xBA the double vertical line.
    EXPECT_EQ(static_cast<uint8_t>(testsupport::ScreenRowText(2 + r)[rightBorder - 1]),
              r == 11 ? 0xFE : 0xBA);
  }
  // With entries out of view the top right corner becomes 0x12, the up-down arrow, in place of the
  // plain double corner 0xBB.
  EXPECT_EQ(static_cast<uint8_t>(testsupport::ScreenRowText(2)[rightBorder - 1]), 0x12);
  // Everything fits: no mark, plain corners.
  testsupport::StartKeys("<Enter>");
  // PickList changes both variables through references, so they are set again before the second
  // list.
  selected = 2;
  first = 1;
  ASSERT_EQ(PickList(selected, first, true, "", "", " h", Numbered(3), ListPlace{10, 2, 20, 4},
                     fileColours),
            0);
  for (int r = 3; r <= 6; ++r)
    EXPECT_EQ(static_cast<uint8_t>(testsupport::ScreenRowText(r)[30]), 0xBA);
  EXPECT_EQ(static_cast<uint8_t>(testsupport::ScreenRowText(2)[30]), 0xBB);
}

TEST_F(PickListTest, ScreenOfAScrolledList) {
  // The dump is taken before Enter, while the list is still open, and is compared with the golden
  // screen below.
  testsupport::StartKeys("<PgDn><Down><dump><Enter>");
  int16_t selected = 1;
  int16_t first = 1;
  std::vector<std::string> entries = Numbered(12);
  // Index 5 is entry 6. The selection has to pass over it, so it ends on 7.
  entries[5] = "\x01 separator";
  ASSERT_EQ(PickList(selected, first, true, "", " Title ", " header line", entries,
                     ListPlace{5, 4, 24, 6}, fileColours),
            0);
  EXPECT_EQ(selected, 7);
  EXPECT_TRUE(
      testsupport::MatchesGolden("console_pick_list_scrolled", platform::TakeScriptDumps().at(0)));
}

// Cursor positions count from 1, and one past the length stands after the last character: 9 for
// the eight characters of "DEMO.HLP".
TEST_F(PickListTest, EditFieldKeys) {
  struct Case {
    const char* name;
    const char* start;
    // When set, the first typed character replaces the whole text, but a movement key before it
    // keeps the text. In the ^U case "xy" replaces "abc" and leaves the cursor at 3; restoring
    // keeps that cursor, so "!" gives "ab!c".
    bool replace;
    uint8_t cursor;
    // A full text refuses an insertion in the middle. On its last character, typing replaces that
    // character instead: X and then Y turn "abc" into "abX" and "abY".
    int maxLength;
    const char* keys;
    const char* want;
    int result;
  };
  const Case cases[] = {
      {"first key replaces", "DEMO.HLP", true, 9, 80, "X<Enter>", "X", 0},
      {"end keeps the default", "DEMO.HLP", true, 9, 80, "<End>X<Enter>", "DEMO.HLPX", 0},
      {"right keeps the default", "DEMO.HLP", true, 9, 80, "<Right>X<Enter>", "DEMO.HLPX", 0},
      {"home and insert", "bc", false, 3, 80, "<Home>a<Enter>", "abc", 0},
      {"overwrite", "abcd", false, 1, 80, "<Ins>XY<Enter>", "XYcd", 0},
      {"overwrite appends", "ab", false, 3, 80, "<Ins>XY<Enter>", "abXY", 0},
      {"backspace and delete", "abcd", false, 3, 80, "<BS><Del><Enter>", "ad", 0},
      {"backspace at start", "ab", false, 1, 80, "<BS><Enter>", "ab", 0},
      {"full text beeps", "abc", false, 2, 3, "X<Enter>", "abc", 0},
      {"full text at the end replaces", "abc", false, 3, 3, "XY<Enter>", "abY", 0},
      {"ctrl-t deletes word and blanks", "foo bar  baz", false, 5, 80, "<C-t><Enter>", "foo baz",
       0},
      {"ctrl-y empties", "abc", false, 2, 80, "<C-y>z<Enter>", "z", 0},
      {"ctrl-u restores", "abc", true, 4, 80, "xy<C-u>!<Enter>", "ab!c", 0},
      {"esc keeps the edits", "abc", true, 4, 80, "x<Esc>", "x", -1},
      {"word left then type", "one two", false, 8, 80, "<C-Left>_<Enter>", "one _two", 0},
      {"ctrl-a twice", "one two", false, 8, 80, "<C-a><C-a>_<Enter>", "_one two", 0},
      {"word left at start", "ab", false, 1, 80, "<C-Left><C-a>_<Enter>", "_ab", 0},
      {"word right", "one two", false, 1, 80, "<C-Right>_<Enter>", "one _two", 0},
      {"word right at end", "ab", false, 3, 80, "<C-f><C-Right>_<Enter>", "ab_", 0},
      {"exit scan code", "ab", false, 3, 80, "<F3>", "ab", 2},
      {"exit character", "ab", false, 3, 80, "c<Tab>", "abc", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::StartKeys(c.keys);
    // The field is drawn at the console cursor, so the cursor is placed anew for each case.
    console::GotoXY(5, 3);
    std::string text = c.start;
    uint8_t first = 1;
    uint8_t cursor = c.cursor;
    // Bytes before the NUL are scan codes and those after it are plain characters, with positions
    // counted over all four: F3 gives 2 and Tab gives 4. The explicit length is needed because the
    // NUL would otherwise end the string.
    const int result = EditField(text, std::string_view("\x3B\x3D\0\t", 4), c.replace, 10,
                                 c.maxLength, 0x70, 0x07, first, cursor);
    EXPECT_EQ(text, c.want);
    EXPECT_EQ(result, c.result);
  }
}

TEST_F(PickListTest, EditFieldScrollsSideways) {
  testsupport::StartKeys("0123456789ABC<dump><Home><dump><Enter>");
  console::GotoXY(5, 3);
  std::string text;
  uint8_t first = 1;
  uint8_t cursor = 1;
  ASSERT_EQ(EditField(text, "", false, 8, 80, 0x70, 0x1E, first, cursor), 0);
  // The first dump shows the field scrolled to the end of the text, the second shows it after Home
  // has brought the first character back.
  const auto dumps = platform::TakeScriptDumps();
  ASSERT_GE(dumps.size(), 2u);
  // Thirteen characters in eight cells: the last seven and the cursor after them.
  EXPECT_EQ(dumps[0].substr(81 * 2 + 4, 8), "6789ABC ");
  // A dump row takes 81 bytes, 80 cells and a line feed, so this offset is row 3, column 5, where
  // the field starts.
  EXPECT_EQ(dumps[1].substr(81 * 2 + 4, 8), "01234567");
  EXPECT_EQ(testsupport::ScreenRowText(3).substr(4, 8), "01234567");
  // After Enter the field is left in the second of the two attributes passed.
  EXPECT_EQ(testsupport::ScreenAttr(5, 3), 0x1E);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(cursor, 1);
}

TEST(SortEntries, OrdersByByteCodesWithinRange) {
  std::vector<std::string> entries = {"z", " b", "\xE1x", " ab", " a", "\xFF.", "a"};
  // The range is 1-based and includes both ends, so "z" and the last "a" stay in place. Bytes
  // compare as unsigned, which puts 0xE1 and 0xFF after the letters, and " a" comes before the
  // longer " ab".
  SortEntries(entries, 2, 6);
  EXPECT_EQ(entries, (std::vector<std::string>{"z", " a", " ab", " b", "\xE1x", "\xFF.", "a"}));
}

}  // namespace
}  // namespace console
