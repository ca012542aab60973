// The extended-character picker.
#include "console/ext_char.h"

#include <gtest/gtest.h>

#include "console/screen.h"
#include "platform/platform.h"
#include "support/golden.h"

namespace console {
namespace {

// Drives the picker with scripted keys and checks the two things it hands back: the code chosen,
// and the row and column where the highlight ended. SetUp gives each test an empty script and a
// reset console; a test then loads its own keys before it calls the picker. One test compares the
// open window with a stored screen, the other walks a table of starts, keys, results and end
// positions.
class ExtCharTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::StartKeys("");
    console::ResetConsole();
  }
};

TEST_F(ExtCharTest, WindowShowsEveryOfferedGlyph) {
  testsupport::StartKeys("<Down><Right><dump><Esc>");
  ExtCharPosition position;
  EXPECT_EQ(PickExtendedChar(0x1E, position), 0);
  EXPECT_TRUE(testsupport::MatchesGolden("console_ext_char", platform::TakeScriptDumps().at(0)));
  // Rows 8 to 16 come back.
  for (int row = 8; row <= 16; ++row)
    EXPECT_EQ(testsupport::ScreenRowText(row), std::string(80, ' '));
}

TEST_F(ExtCharTest, KeysMoveAndChoose) {
  struct Case {
    const char* name;
    ExtCharPosition start;
    const char* keys;
    uint8_t result;
    ExtCharPosition end;
  };
  // The results fix the layout: row 1 starts at code 1, row 2 at 151 and row 3 at 203, so {2, 12}
  // gives 151 + 11 = 162 and {3, 52} gives 203 + 51 = 254. In row 1, columns 28 and 29 both give a
  // blank (32), and column 30 gives 30 again.
  const Case cases[] = {
      {"first code", {1, 1}, "<Enter>", 1, {1, 1}},
      {"last code", {3, 1}, "<End><Enter>", 254, {3, 52}},
      {"a blank", {1, 27}, "<Right><Enter>", 32, {1, 28}},
      {"the other blank", {1, 29}, "<Enter>", 32, {1, 29}},
      {"code 29 and 30", {1, 26}, "<Right><Enter>", 29, {1, 27}},
      {"code 30", {1, 30}, "<Enter>", 30, {1, 30}},
      {"up wraps to row 3", {1, 5}, "<Up><Enter>", 207, {3, 5}},
      {"down wraps to row 1", {3, 5}, "<Down><Enter>", 5, {1, 5}},
      {"right stops at the end", {2, 52}, "<Right><Right><Enter>", 202, {2, 52}},
      {"left stops at the start", {2, 1}, "<Left><Enter>", 151, {2, 1}},
      {"ctrl-left to column 1", {2, 8}, "<C-Left><Enter>", 151, {2, 1}},
      {"ctrl-left by 8", {2, 20}, "<C-Left><Enter>", 162, {2, 12}},
      {"ctrl-right stops", {2, 48}, "<C-Right><Enter>", 202, {2, 52}},
      {"home", {2, 30}, "<Home><Enter>", 151, {2, 1}},
      {"esc keeps the position", {1, 1}, "<Down><Right><Right><Esc>", 0, {2, 3}},
      {"other keys ignored", {1, 1}, "x<F1><Enter>", 1, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::StartKeys(c.keys);
    ExtCharPosition position = c.start;
    EXPECT_EQ(PickExtendedChar(0x1E, position), c.result);
    EXPECT_EQ(position.row, c.end.row);
    EXPECT_EQ(position.column, c.end.column);
  }
}

}  // namespace
}  // namespace console
