// Line input, prompts and keys: line editor sessions, number entry, the message and prompt
// boxes, "Any key to return..", keystroke reading, the memory check and the file-exists test.
#include "console/input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/screen.h"
#include "platform/platform.h"
#include "support/golden.h"

namespace {

// Exercises line and number entry, the message and prompt boxes, single key reads, the file test
// and the memory check. Nearly all tests load a key script, reset the console, call one routine
// and then look at its result, the screen and the cursor. Whether a routine read too many keys is
// judged by the next key read or by the script having run out. The helper here gives each row its
// own letter, 'a' to 'y' from a base of 'a', so that a row put back in the wrong place shows.
void FillScreen(char base, uint8_t attr) {
  for (int row = 1; row <= 25; ++row) {
    console::FillCells(static_cast<uint8_t>(base + row - 1), attr, 1, row, 80);
  }
}

class Input : public ::testing::Test {
 protected:
  // Also called in the middle of a test to begin again. Settings such as the message row, the
  // window or the colour are made after it, because it resets the console.
  void Start(std::string_view keys) {
    testsupport::StartKeys(keys);
    console::ResetConsole();
  }
  void SetUp() override { Start(""); }
};

TEST_F(Input, EditLineSessions) {
  struct Session {
    const char* name;
    const char* text;
    uint8_t max;
    const char* keys;
    const char* want;
    bool accepted;
  };
  // A letter as the first key replaces the offered text, whereas an editing key first keeps it.
  // Later letters are inserted. Ctrl-Left and Ctrl-Right move by ten: from the end of 25 letters
  // the cursor goes back behind the 15th, so the dash lands between O and P. Ctrl-T likewise
  // deletes ten, leaving KLMNOP. Ctrl-Q takes the next key as its second half, so the K after it
  // is not inserted.
  const Session sessions[] = {
      {"first key replaces", "DEMO.HLP", 20, "X<Enter>", "X", true},
      {"End then X", "DEMO.HLP", 20, "<End>X<Enter>", "DEMO.HLPX", true},
      {"max length 5", "", 5, "abcdef<Enter>", "abcde", true},
      {"Ctrl-U restores, goes on", "DEMO.HLP", 20, "<Home><Del><Del>Q<C-u><End>Z<Enter>",
       "DEMO.HLPZ", true},
      {"Ctrl-Q Y", "DEMO.HLP", 20, "<Home><Right><Right><Right><Right><C-q>Y<Enter>", "DEMO", true},
      {"Ctrl-Q other key", "DEMO.HLP", 20, "<Home><C-q>K<Enter>", "DEMO.HLP", true},
      {"Ctrl-Q L", "DEMO.HLP", 20, "<Home><Del><C-q>l<Enter>", "DEMO.HLP", true},
      {"Esc", "DEMO.HLP", 20, "<End><BS><BS><BS>TXT<Esc>", "DEMO.HLP", false},
      {"Ctrl-T", "ABCDEFGHIJKLMNOP", 20, "<Home><C-t><Enter>", "KLMNOP", true},
      {"Ctrl-Y then typing", "DEMO.HLP", 20, "<C-y>new<Enter>", "new", true},
      {"Ctrl-G", "DEMO.HLP", 20, "<Home><C-g><Enter>", "EMO.HLP", true},
      {"BS at column 1", "AB", 20, "<Home><BS><Enter>", "AB", true},
      {"Ctrl-Left", "ABCDEFGHIJKLMNOPQRSTUVWXY", 30, "<End><C-Left>-<Enter>",
       "ABCDEFGHIJKLMNO-PQRSTUVWXY", true},
      {"Ctrl-Left near start", "ABCDEFGHIJKL", 30, "<Home><Right><C-Left>-<Enter>", "-ABCDEFGHIJKL",
       true},
      {"Ctrl-Right, Left", "ABCDEFGHIJKLMNOP", 30, "<Home><C-Right><Left>-<Enter>",
       "ABCDEFGHI-JKLMNOP", true},
      {"Right past the end", "AB", 20, "<Right><Right><Right>C<Enter>", "ABC", true},
  };
  // All sessions run from one script, so one that reads a key too many or too few upsets the
  // session after it.
  std::string keys;
  for (const Session& s : sessions) keys += s.keys;
  Start(keys);
  console::TextAttr(0x07);
  int row = 1;
  for (const Session& s : sessions) {
    SCOPED_TRACE(s.name);
    console::WriteDirect(0x07, 1, row, s.name);
    console::TextAttr(0x1F);
    platform::SetCursor(30, row);
    std::string text = s.text;
    EXPECT_EQ(console::EditLine(text, s.max), s.accepted);
    EXPECT_EQ(text, s.want);
    console::TextAttr(0x07);
    ++row;
  }
  // No session read past the end of the script.
  EXPECT_FALSE(platform::InputEnded());
  EXPECT_TRUE(testsupport::MatchesGolden("console_edit_line", testsupport::ScreenNow()));
}

TEST_F(Input, EditLineCursorStaysInTheField) {
  // Max 5: a sixth character is ignored and the cursor never passes column c0 + 4.
  Start("abcdef<Right><End><Enter>");
  // The field covers columns 10 to 14. With five letters typed, the cursor would stand in column
  // 15, but it is held at 14.
  platform::SetCursor(10, 3);
  std::string text;
  EXPECT_TRUE(console::EditLine(text, 5));
  EXPECT_EQ(text, "abcde");
  int column = 0, row = 0;
  platform::GetCursor(column, row);
  EXPECT_EQ(column, 14);
  EXPECT_EQ(row, 3);
}

// Any sequence of editing keys keeps the text within the field and the cursor inside it, shows
// exactly the text, and an Esc leaves the starting text.
TEST_F(Input, EditLineKeepsToItsFieldUnderAnyKeys) {
  const char* const keys[] = {"a",       "Z",     "<Home>", "<End>",    "<Left>",
                              "<Right>", "<Del>", "<BS>",   "<C-Left>", "<C-Right>",
                              "<C-g>",   "<C-t>", "<C-y>",  "<C-u>",    "<C-q>",
                              "y",       "l",     "<F1>",   "<Space>",  "<Up>"};
  // A fixed seed makes the same 300 scripts on every run, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    // Takes the upper half of the state, as the low bits of such a generator repeat after short
    // cycles. The result lies in 0 to n - 1.
    return (seed >> 16) % n;
  };
  for (int run = 0; run < 300; ++run) {
    const auto max = static_cast<uint8_t>(1 + next(12));
    // From empty up to the full field width, though never more than the eight letters of the name.
    const std::string starting = std::string("DEMO.HLP").substr(0, next(max + 1));
    std::string script;
    const uint32_t count = 1 + next(40);
    for (uint32_t i = 0; i < count; ++i) script += keys[next(std::size(keys))];
    script += next(2) == 0 ? "<Enter>" : "<Esc>";
    SCOPED_TRACE(script + " max " + std::to_string(max));
    Start(script);
    platform::SetCursor(60, 12);
    std::string text = starting;
    const bool accepted = console::EditLine(text, max);
    EXPECT_LE(text.size(), max);
    // Asked of the result and not of the last key in the script, since an <Enter> right after
    // <C-q> may be taken as the second half of that command.
    if (!accepted) {
      EXPECT_EQ(text, starting);
    }
    int column = 0, row = 0;
    platform::GetCursor(column, row);
    EXPECT_GE(column, 60);
    EXPECT_LE(column, 60 + max - 1);
    EXPECT_EQ(row, 12);
    // Column 60 is index 59. Comparing the padded text over the whole width also catches letters
    // left behind by a deletion.
    EXPECT_EQ(testsupport::ScreenRowText(12).substr(59, max), console::PadRight(text, max));
    // Stops at the first failing script, so that its trace is not buried under later ones.
    if (::testing::Test::HasFailure()) break;
  }
}

TEST_F(Input, EditNumber) {
  struct Case {
    const char* name;
    const char* keys;
    bool accepted;
    uint16_t want;
  };
  // An entry that is no number, or is above 65535, does not end the editing; a further entry is
  // awaited. Six columns leave room to type 70000 and have it refused. Esc restores the 7 even
  // after a refused entry, not the 0 shown in its place.
  const Case cases[] = {
      {"valid entry", "42<Enter>", true, 42},
      {"invalid, then valid", "12x<Enter>5<Enter>", true, 5},
      {"Esc keeps the number", "<End>9<Esc>", false, 7},
      {"invalid, then Esc", "12x<Enter><Esc>", false, 7},
      {"too large for 16 bits", "70000<Enter>65535<Enter>", true, 65535},
      {"edit the offered number", "<End><BS>3<Enter>", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.keys);
    platform::SetCursor(5, 5);
    uint16_t number = 7;
    EXPECT_EQ(console::EditNumber(number, 6), c.accepted);
    EXPECT_EQ(number, c.want);
  }
  // An invalid entry shows 0 and is edited again.
  Start("12x<Enter><dump>5<Enter>");
  platform::SetCursor(5, 5);
  uint16_t number = 7;
  EXPECT_TRUE(console::EditNumber(number, 6));
  const std::vector<std::string> dumps = platform::TakeScriptDumps();
  ASSERT_EQ(dumps.size(), 1u);
  // Row 5 of the dump: columns 5..10 hold the field.
  const std::size_t rowStart = 4 * 81;  // 80 ASCII glyphs and a newline per row
  // Column 5 is index 4 of the row. The blanks after the 0 show that the refused "12x" was wiped
  // from the field.
  EXPECT_EQ(dumps[0].substr(rowStart + 4, 6), "0     ");
}

TEST_F(Input, MessageBoxWaitsForEsc) {
  Start("a<Enter><Up><Esc>");
  console::MessageBox("Error reading help file");
  std::string dumps = testsupport::ScreenNow();
  // Only Esc ended it: the next read is past the script.
  EXPECT_EQ(console::ReadKeyCode(), platform::keyEsc);
  EXPECT_TRUE(platform::InputEnded());
  // " Error reading help file   <Esc>" is 32 characters: interior 33, frame from column 23.
  EXPECT_EQ(testsupport::ScreenRowText(10).substr(22, 35),
            "\xC9" + std::string(33, '\xCD') + "\xBB");
  EXPECT_EQ(testsupport::ScreenAttr(23, 10), 0x70);

  Start("<Esc>");
  FillScreen('a', 0x07);
  console::Console().messageRow = 4;
  console::Console().messageColour = 0x4F;
  console::MessageBox("Two lines:\rthe second one is longer");
  dumps += testsupport::ScreenNow();
  EXPECT_TRUE(testsupport::MatchesGolden("console_message_box", dumps));
}

TEST_F(Input, PromptBoxWaitsForItsKeysAndRestoresTheRows) {
  Start("<dump>x<Esc><F1>n<dump>q<Esc>");
  // The lettered rows, together with a window, colour and cursor that differ from the defaults,
  // make anything not put back visible in the two comparisons below.
  FillScreen('A', 0x07);
  console::Window(3, 3, 70, 20);
  console::TextAttr(0x2E);
  console::GotoXY(5, 6);
  const std::string before = testsupport::ScreenNow();
  const console::ScreenState state = console::CurrentScreenState();

  uint8_t key = 0;
  console::PromptBox("Save changes (Y/N)?", "YN", key);
  EXPECT_EQ(key, 'N');  // Esc and the other keys were ignored; n counts as N
  EXPECT_EQ(testsupport::ScreenNow(), before);
  EXPECT_EQ(console::CurrentScreenState(), state);

  // Keys exactly Esc: "  <Esc>" is added to the text.
  console::PromptBox("Printer not ready.", "\x1b", key);
  EXPECT_EQ(key, platform::keyEsc);
  EXPECT_EQ(testsupport::ScreenNow(), before);
  const std::vector<std::string> dumps = platform::TakeScriptDumps();
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_TRUE(testsupport::MatchesGolden("console_prompt_box", dumps[0] + dumps[1]));
}

TEST_F(Input, PromptBoxWithoutKeysReturnsAndStays) {
  Start("x");
  // Starts at a value other than 0, so the check shows that the call itself sets it.
  uint8_t key = 1;
  console::PromptBox("Compiling...", "", key);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(console::ReadKeyCode(), 'x');  // no key was read
  // " Compiling..." is 13 characters: interior 14, frame from column 33.
  EXPECT_EQ(testsupport::ScreenRowText(11).substr(32, 16), "\xBA Compiling... \xBA");
}

TEST_F(Input, WaitAnyKeyClearsItsLine) {
  Start("<dump><F5>z");
  console::GotoXY(1, 7);
  console::WriteText("Done. ");
  console::WaitAnyKey();
  const std::vector<std::string> dumps = platform::TakeScriptDumps();
  ASSERT_EQ(dumps.size(), 1u);
  // Each row of the dump takes 81 bytes with its newline, so row 7 starts at 6 * 81. The text
  // written before the call is wiped along with the notice.
  EXPECT_EQ(dumps[0].substr(6 * 81, 25), "Done. Any key to return..");
  EXPECT_EQ(testsupport::ScreenRowText(7), std::string(80, ' '));
  EXPECT_EQ(console::WhereX(), 1);
  EXPECT_EQ(console::WhereY(), 7);
  EXPECT_EQ(console::ReadKeyCode(), 'z');  // one keystroke: the extended key's two bytes
}

TEST_F(Input, ReadKeyCodeConsumesBothBytesOfAnExtendedKey) {
  // An extended key returns 0 and leaves its number in the scan code; a plain key sets the scan
  // code back to 0, so an old one cannot be mistaken for new.
  Start("<F1>a<A-x>");
  EXPECT_EQ(console::ReadKeyCode(), 0);
  EXPECT_EQ(console::LastScanCode(), 59);
  EXPECT_EQ(console::ReadKeyCode(), 'a');
  EXPECT_EQ(console::LastScanCode(), 0);
  EXPECT_EQ(console::ReadKeyCode(), 0);
  EXPECT_EQ(console::LastScanCode(), 45);
}

TEST_F(Input, FileExists) {
  testsupport::TempDir dir = testsupport::EnterTempDir();
  testsupport::WriteHostFile(dir.path + "/demo.hlp", "HH1");
  testsupport::WriteHostFile(dir.path + "/empty.txt", "");
  ASSERT_EQ(platform::ChangeDirectory(platform::DosPath(dir.path)), platform::DosError::Ok);
  const std::pair<std::string, bool> cases[] = {
      {"DEMO.HLP", true},
      {"demo.hlp", true},
      {platform::DosPath(dir.path) + "\\Demo.Hlp", true},
      {"EMPTY.TXT", true},
      {"", false},
      {"MISSING.HLP", false},
      {".", false},  // a directory is not a file
      {platform::DosPath(dir.path), false},
  };
  for (const auto& [name, want] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(console::FileExists(name), want);
  }
  // The lookups above left no file open, whether the name was found or not.
  EXPECT_EQ(platform::OpenFileCount(), 0);
  testsupport::LeaveTempDir(dir);
}

TEST(InputDeathTest, RequireMemoryEndsTheProgram) {
  const std::string out = ::testing::TempDir() + "require_memory_out.txt";
  // Removes the text of an earlier run, which could otherwise satisfy the check below.
  std::remove(out.c_str());
  // The body runs in a child process, and the macro matches only its error output, so standard
  // output goes to a file that is read afterwards. The exit codes tell the outcomes apart: 1 is
  // the expected end, 9 means the redirection failed, and 8 that the second call returned although
  // 1001 is over the limit of 1000.
  EXPECT_EXIT(
      {
        if (std::freopen(out.c_str(), "w", stdout) == nullptr) std::_Exit(9);
        testsupport::StartKeys("");
        platform::SetMemoryLimit(1000);
        console::RequireMemory(999);  // enough: goes on
        console::RequireMemory(1001);
        std::_Exit(8);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(testsupport::ReadHostFile(out), "Not enough memory to run program.\n");
}

}  // namespace
