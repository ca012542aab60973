// The headless front end: start state, when script keys are typed, virtual time, dumps and the
// end of a script.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "support/golden.h"

namespace {

using platform::KeyCode;

// Scripts started here use ReturnEsc, so a read past the end gives Esc and the test process lives
// on. The ASSERT returns from this helper alone: after a refused script the calling test still
// runs its next lines.
void Start(const char* keys, const char* timeOfDay = "") {
  std::string error;
  ASSERT_TRUE(platform::StartScript(keys, platform::ScriptEnd::ReturnEsc, error, false, timeOfDay))
      << error;
}

// Writes text straight into video memory, past the platform's own calls. Columns and rows count
// from 1. Nothing is clipped, so callers keep the text within its row and the row within the
// screen.
void Put(int column, int row, const char* text, uint8_t attr) {
  uint8_t* video = platform::VideoMemory();
  for (std::size_t i = 0; text[i] != '\0'; ++i) {
    // A row takes 160 bytes, two for each of 80 cells. Column 5 of row 5 starts at 4 * 160 + 4 * 2
    // = 648: the character goes there and its attribute to 649.
    const auto at =
        static_cast<std::size_t>((row - 1) * 160 + (column - 1 + static_cast<int>(i)) * 2);
    video[at] = static_cast<uint8_t>(text[i]);
    video[at + 1] = attr;
  }
}

TEST(ScriptStart, BeginsWithABlankColourOrMonochromeScreen) {
  for (const bool mono : {false, true}) {
    SCOPED_TRACE(mono ? "monochrome" : "colour");
    // The screen and the cursor are spoiled before each start, so a start that failed to reset
    // them would be caught in both passes.
    Put(5, 5, "left over", 0x1F);
    platform::SetCursor(9, 9);
    std::string error;
    ASSERT_TRUE(platform::StartScript("", platform::ScriptEnd::ReturnEsc, error, mono));
    const uint8_t* video = platform::VideoMemory();
    // Wrong cells are summed and tested once; an EXPECT inside the loop could print a failure for
    // each cell.
    int wrong = 0;
    for (int i = 0; i < platform::videoBytes; i += 2) {
      wrong += video[i] != ' ' || video[i + 1] != 0x07;
    }
    EXPECT_EQ(wrong, 0);
    int column = 0, row = 0;
    platform::GetCursor(column, row);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(platform::VideoModeByte(), mono ? 7 : 3);
    // Both bits of 0x30 set stand for a monochrome display, so a masked value short of 0x30 has to
    // mean colour.
    EXPECT_EQ((platform::EquipmentByte() & 0x30) == 0x30, mono);
    // No time of day is given to this start, and the clock then begins at noon, with virtual time
    // at 0.
    EXPECT_EQ(platform::CurrentTime(), (platform::TimeOfDay{12, 0, 0, 0}));
    EXPECT_EQ(platform::Milliseconds(), 0u);
  }
}

TEST(ScriptKeys, AreTypedOnlyWhenTheProgramReads) {
  Start("ab");
  EXPECT_FALSE(platform::KeyWaiting());
  // False means that the pause was not cut short. A key without a mark is not typed by time
  // passing, so the full 60000 ms go by on the virtual clock.
  EXPECT_FALSE(platform::Pause(60000)) << "a pause runs its full course";
  EXPECT_EQ(platform::Milliseconds(), 60000u);
  // A KeyCode compares the character and the scan code together, here 'a' with 30.
  EXPECT_EQ(platform::ReadKey(), (KeyCode{'a', 30}));
  EXPECT_FALSE(platform::KeyWaiting());
  EXPECT_EQ(platform::ReadKey(), (KeyCode{'b', 48}));
  // Taking the last key does not end the input yet. The read at the end of this test, which finds
  // no key left, does.
  EXPECT_FALSE(platform::InputEnded());
  EXPECT_FALSE(platform::KeyWaiting()) << "a key-waiting test past the end answers no key";
  EXPECT_FALSE(platform::InputEnded()) << "a test ends nothing";
  EXPECT_EQ(platform::ReadKey(), (KeyCode{27, 1}));
  EXPECT_TRUE(platform::InputEnded());
}

// A paste is typed like a key; a read takes its characters one by one as the keys that type
// them, TakePaste takes what is left of it whole.
TEST(ScriptKeys, APasteIsTakenWholeOrAsKeys) {
  Start("<paste>a\rb</paste><paste>xyz</paste>c");
  EXPECT_FALSE(platform::PasteWaiting()) << "typed only at a read or wait";
  EXPECT_EQ(platform::ReadKey(), (KeyCode{'a', 30}));
  EXPECT_TRUE(platform::PasteWaiting());
  EXPECT_EQ(platform::ReadKey(), (KeyCode{13, 28})) << "CR as Enter";
  std::string text;
  ASSERT_TRUE(platform::TakePaste(text));
  EXPECT_EQ(text, "b");
  EXPECT_EQ(platform::ReadKey(), (KeyCode{'x', 45}));
  ASSERT_TRUE(platform::TakePaste(text));
  EXPECT_EQ(text, "yz");
  EXPECT_FALSE(platform::TakePaste(text));
  EXPECT_EQ(platform::ReadKey(), (KeyCode{'c', 46}));
}

TEST(ScriptKeys, WaitTypesTheKeyAfterVirtualTime) {
  // The marks count from the moment the key before them is taken: 'b' falls due 500 ms after 'a',
  // and 'c' 300 ms after 'b'.
  Start("a<wait 500>b<wait 300>c");
  EXPECT_EQ(platform::ReadKey().character, 'a');
  // This uses 200 of the 500 ms, so 'b' is still 300 ms away and the pause runs out.
  EXPECT_FALSE(platform::Pause(200));
  EXPECT_FALSE(platform::KeyWaiting());
  EXPECT_TRUE(platform::Pause(1000)) << "the pause that reaches the time ends early";
  // The pause asked for 1000 ms but stopped after 300: 200 + 300 = 500.
  EXPECT_EQ(platform::Milliseconds(), 500u);
  EXPECT_TRUE(platform::KeyWaiting());
  // Looking at the key leaves it in place, which the read after it proves by giving 'b' again.
  EXPECT_EQ(platform::PeekKey().character, 'b');
  EXPECT_EQ(platform::ReadKey().character, 'b');
  // A read before the time lets the time pass.
  EXPECT_EQ(platform::ReadKey().character, 'c');
  // 'b' was taken at 500 and 'c' waits 300 more, so the read moves the clock to 800 by itself.
  EXPECT_EQ(platform::Milliseconds(), 800u);
  // A delay does not end for the key.
  Start("<wait 100>x");
  // The key falls due at 100, yet the clock reaches the full 1000. The figure also shows that the
  // second start set the clock back to 0.
  platform::Delay(1000);
  EXPECT_EQ(platform::Milliseconds(), 1000u);
  EXPECT_TRUE(platform::KeyWaiting());
}

TEST(ScriptKeys, PollTypesTheKeyAtTheNthKeyWaitingTest) {
  // Three tests are needed after 'a' is taken. The key-waiting test, the pause and the next
  // key-waiting test are numbers 1, 2 and 3, and the third types 'b'.
  Start("a<poll 3>b");
  EXPECT_EQ(platform::ReadKey().character, 'a');
  EXPECT_FALSE(platform::KeyWaiting());
  EXPECT_FALSE(platform::Pause(10)) << "a pause makes one key-waiting test";
  EXPECT_TRUE(platform::KeyWaiting());
  EXPECT_TRUE(platform::Pause(10)) << "the key stays waiting";
  // The first pause ran its 10 ms. The second found 'b' already waiting and returned without
  // moving the clock.
  EXPECT_EQ(platform::Milliseconds(), 10u);
  EXPECT_EQ(platform::ReadKey().character, 'b');
  // The count starts again when a key is taken; a read before it types the key at once.
  Start("a<poll 5>b");
  EXPECT_EQ(platform::ReadKey().character, 'a');
  // One test of the five is made here. The read that follows does not wait for the other four.
  EXPECT_FALSE(platform::KeyWaiting());
  EXPECT_EQ(platform::ReadKey().character, 'b');
}

// A flush drops the keys typed ahead: each of its rounds is a key-waiting test, so <poll N> keys
// that fall due there go, as does a <wait N> key whose time has passed. A key typed only when
// the program reads is never dropped.
TEST(ScriptKeys, FlushDropsOnlyKeysTypedAhead) {
  struct Case {
    const char* keys;  // 'a' is read first, then the delay passes and the keyboard is flushed
    uint32_t delayMs;
    uint8_t nextRead;  // the key read after the flush (Esc: the script is used up)
  };
  // In the second case the first round types and drops 'b', the count starts again, and the next
  // round does the same to 'c'. With <poll 5> the one round is test 1 of 5, so 'b' outlives the
  // flush and the read types it.
  const Case cases[] = {
      {"a<poll 1>b", 0, 27},
      {"a<poll 1>b<poll 1>c", 0, 27},  // every key typed ahead goes
      {"a<poll 5>b", 0, 'b'},          // not due at the flush's one test
      {"a<wait 100>b", 500, 27},
      {"a<wait 100>b", 50, 'b'},  // its time has not come
      {"ab", 0, 'b'},             // typed at the read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Start(c.keys);
    EXPECT_EQ(platform::ReadKey().character, 'a');
    // The delay comes between the read and the flush because a <wait N> mark counts from the key
    // taken before it: 500 ms pass a mark of 100, while 50 ms do not.
    platform::Delay(c.delayMs);
    platform::FlushKeyboard();
    EXPECT_EQ(platform::ReadKey().character, c.nextRead);
  }
  // A key already waiting goes too.
  Start("a<poll 1>b");
  EXPECT_EQ(platform::ReadKey().character, 'a');
  // This test is the one that <poll 1> asks for, so 'b' is typed before the flush begins, not by
  // it.
  EXPECT_TRUE(platform::KeyWaiting());
  platform::FlushKeyboard();
  EXPECT_FALSE(platform::KeyWaiting());
}

// Goes to IdleWait as its untyped context, so CountIdle can count without a global variable. It
// has to outlive the waits that use it.
struct IdleCounter {
  int calls = 0;
};
// The context must point to an IdleCounter: the cast cannot check it, and null would be
// dereferenced.
void CountIdle(void* context) {
  ++static_cast<IdleCounter*>(context)->calls;
}

TEST(ScriptKeys, IdleWaitTypesTheNextKeyAndCallsBack) {
  Start("a<wait 1000>b");
  IdleCounter counter;
  // A time of -1 sets no limit. Unlike a key-waiting test, such a wait types a key that has no
  // mark, since otherwise it could not end.
  EXPECT_TRUE(platform::IdleWait(-1, CountIdle, &counter));
  EXPECT_EQ(counter.calls, 1);
  EXPECT_TRUE(platform::IdleWait(-1, CountIdle, &counter)) << "the key is not consumed";
  EXPECT_EQ(platform::ReadKey().character, 'a');
  // 'b' is due 1000 ms after 'a' was taken, so a limit of 300 runs out first and the wait answers
  // false.
  EXPECT_FALSE(platform::IdleWait(300, CountIdle, &counter));
  EXPECT_EQ(platform::Milliseconds(), 300u);
  // The wait ends when the key falls due, 700 ms on, and not at its limit of 5000.
  EXPECT_TRUE(platform::IdleWait(5000, CountIdle, &counter));
  EXPECT_EQ(platform::Milliseconds(), 1000u);
  // Four waits have made four calls, one for each, however much virtual time the wait covered.
  EXPECT_EQ(counter.calls, 4);
  EXPECT_EQ(platform::ReadKey().character, 'b');
  // Past the end an idle wait gives Esc under ReturnEsc.
  EXPECT_TRUE(platform::IdleWait(-1, nullptr, nullptr));
  // The Esc promised by the idle wait is taken here, and this read is what marks the input as
  // ended.
  EXPECT_EQ(platform::ReadKey(), (KeyCode{27, 1}));
  EXPECT_TRUE(platform::InputEnded());
}

// Programs that poll in a loop come to a <wait N> key at its time, and never hang on it.
TEST(ScriptKeys, PollingLoopsComeToAWaitKeyAtItsTime) {
  // Each way of polling is a lambda without captures, so it converts to the plain function pointer
  // that the table holds.
  struct Case {
    const char* name;
    bool (*poll)();
  };
  const Case cases[] = {
      {"idle wait of no time", [] { return platform::IdleWait(0, nullptr, nullptr); }},
      {"short idle waits", [] { return platform::IdleWait(7, nullptr, nullptr); }},
      {"key-waiting test alone", [] { return platform::KeyWaiting(); }},
      {"pause of no time", [] { return platform::Pause(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("a<wait 500>b");
    EXPECT_EQ(platform::ReadKey().character, 'a');
    // The bound turns a loop that would never end into a failed check on the clock.
    int polls = 0;
    while (!c.poll() && polls < 10'000'000) ++polls;
    // The clock stops exactly at the mark. In steps of 7 ms, 71 waits reach 497 and the next ends
    // at 500 instead of 504. The polls that ask for no time have to arrive there too.
    EXPECT_EQ(platform::Milliseconds(), 500u);
    EXPECT_EQ(platform::ReadKey().character, 'b');
  }
  // A key without a mark is still never typed at a key-waiting test, however many.
  Start("a");
  int typed = 0;
  // The clock must stay at 0 as well: with no timed key to come, polling has no time to move
  // towards.
  for (int i = 0; i < 300'000; ++i) typed += platform::KeyWaiting();
  EXPECT_EQ(typed, 0);
  EXPECT_EQ(platform::Milliseconds(), 0u);
}

TEST(ScriptKeys, ShiftFlagsFollowTheKeyTakenAndInsToggles) {
  // The Alt bit 0x08 belongs to the key taken last and goes when Ins is read. The insert bit 0x80
  // is a state: the first Ins sets it, 'a' leaves it alone and the second Ins clears it.
  Start("<A-x><Ins>a<Ins>");
  (void)platform::ReadKey();
  EXPECT_EQ(platform::ShiftFlags(), 0x08);
  (void)platform::ReadKey();
  EXPECT_EQ(platform::ShiftFlags(), 0x80);
  (void)platform::ReadKey();
  EXPECT_EQ(platform::ShiftFlags(), 0x80);
  (void)platform::ReadKey();
  EXPECT_EQ(platform::ShiftFlags(), 0x00);
}

TEST(ScriptDumps, ShowTheScreenAtTheNextRead) {
  // The first dump belongs to the read of 'a', the pair to the wait for 'b', and the last one to
  // the read past the end.
  Start("<dump>a<dump><dump>b<dump>");
  (void)platform::TakeScriptDumps();
  Put(1, 1, "first", 0x1F);
  EXPECT_EQ(platform::ReadKey().character, 'a');
  Put(1, 1, "second", 0x4E);
  // Taking the dumps also empties the list, so the three counted later are new ones.
  EXPECT_TRUE(platform::TakeScriptDumps().size() == 1);
  IdleCounter counter;
  // The idle wait makes the two dumps that stand before 'b', so they show "second". The read of
  // 'b' after it must not make them again with the newer screen.
  EXPECT_TRUE(platform::IdleWait(-1, CountIdle, &counter));
  // The trailing space covers the last letter of "second", so that nothing of the old word is left
  // in the final dump.
  Put(1, 1, "third ", 0x07);
  EXPECT_EQ(platform::ReadKey().character, 'b');
  EXPECT_EQ(platform::ReadKey().character, 27);
  const std::vector<std::string> dumps = platform::TakeScriptDumps();
  ASSERT_EQ(dumps.size(), 3u);
  EXPECT_EQ(dumps[0], dumps[1]);
  EXPECT_EQ(dumps[0].substr(0, 7), "second ");
  EXPECT_EQ(dumps[2].substr(0, 7), "third  ");
  EXPECT_TRUE(platform::TakeScriptDumps().empty());
}

TEST(ScriptDumps, FormatGlyphsAndAttributes) {
  Start("");
  uint8_t* video = platform::VideoMemory();
  // The 256 codes fill four rows of 64. Code 65, for example, stands in row 2, column 2, with
  // attribute 255 - 65 = 190.
  for (int i = 0; i < 256; ++i) {
    // Row 1 to 4 hold every code; the attribute of each is its own code turned around.
    video[(i / 64) * 160 + (i % 64) * 2] = static_cast<uint8_t>(i);
    video[(i / 64) * 160 + (i % 64) * 2 + 1] = static_cast<uint8_t>(255 - i);
  }
  // Row 25 checks that the dump reaches the last row. The space after \xBB also ends the hex
  // escape, which would otherwise take in the "e" of "end".
  Put(1, 25, "\xC9\xCD\xBB end", 0x70);
  const std::string dump = platform::FormatScreenDump();
  EXPECT_TRUE(testsupport::MatchesGolden("platform_dump_format", dump));
}

TEST(ScriptShows, KeepEachChangedScreenWhileRecording) {
  Start("");
  (void)platform::Pause(10);  // not recording: nothing kept
  // From here the pauses, the key-waiting test and the delay below look at the screen, and a
  // screen is kept when it differs from the one before.
  platform::RecordShownScreens(true);
  Put(1, 1, "one", 0x07);
  (void)platform::Pause(10);
  (void)platform::KeyWaiting();  // the same screen again is not a new show
  Put(1, 1, "two", 0x1F);
  (void)platform::Pause(10);
  Put(1, 1, "two", 0x4E);  // an attribute alone changes the show
  platform::Delay(10);
  std::vector<std::string> shows = platform::TakeShownScreens();
  ASSERT_EQ(shows.size(), 3u);
  // A show is the raw video memory, character and attribute in turn, not the formatted text of a
  // dump.
  EXPECT_EQ(shows[0].size(), static_cast<std::size_t>(platform::videoBytes));
  // The literal is split because a hex escape runs on over hex digits: "\x07e" would be the single
  // byte 0x7E.
  EXPECT_EQ(shows[0].substr(0, 6),
            "o\x07"
            "n\x07"
            "e\x07");
  EXPECT_EQ(shows[1].substr(0, 6), "t\x1Fw\x1Fo\x1F");
  EXPECT_EQ(shows[2].substr(0, 2), "t\x4E");
  EXPECT_TRUE(platform::TakeShownScreens().empty());
  // Off again, and a new script starts without recording.
  platform::RecordShownScreens(false);
  // The text differs from the last screen kept, so nothing but the switch being off keeps it out
  // of the list.
  Put(1, 1, "three", 0x07);
  (void)platform::Pause(10);
  Start("");
  (void)platform::Pause(10);
  EXPECT_TRUE(platform::TakeShownScreens().empty());
}

TEST(ScriptClock, TimeOfDayFollowsVirtualTime) {
  Start("", "23:59:58");
  EXPECT_EQ(platform::CurrentTime(), (platform::TimeOfDay{23, 59, 58, 0}));
  // 1250 ms after 23:59:58 is 23:59:59 and a quarter. The last field holds hundredths of a second,
  // hence 25.
  platform::Delay(1250);
  EXPECT_EQ(platform::CurrentTime(), (platform::TimeOfDay{23, 59, 59, 25}));
  // 61 seconds more pass midnight, and the hour goes back to 0 with the hundredths kept.
  platform::Delay(61000);
  EXPECT_EQ(platform::CurrentTime(), (platform::TimeOfDay{0, 1, 0, 25}));
  // These are an hour and a minute out of range, a sign, a missing leading zero, a trailing space
  // and the wrong separators. The message quotes the value, so even the trailing space can be
  // seen.
  for (const char* bad : {"24:00:00", "12:60:00", "-1:00:00", "1:00:00", "12:00:00 ", "12.00.00"}) {
    SCOPED_TRACE(bad);
    std::string error;
    EXPECT_FALSE(platform::StartScript("", platform::ScriptEnd::ReturnEsc, error, false, bad));
    EXPECT_EQ(error, "time of day: expected HH:MM:SS, not \"" + std::string(bad) + "\"");
  }
}

TEST(ScriptVideo, ScrollWindowMovesAndBlanksRowsOfTheRectangle) {
  struct Case {
    const char* name;
    int lines;
    // The expected text is that of column 2, the one column of the rectangle that the test fills
    // with letters.
    const char* rows[4];  // rows 2..5, columns 2..4 of a rectangle holding A, B, C, D
  };
  const Case cases[] = {
      {"up one", 1, {"B", "C", "D", " "}},
      {"up three", 3, {"D", " ", " ", " "}},
      {"down two", -2, {" ", " ", "A", "B"}},
      {"clear", 0, {" ", " ", " ", " "}},
      {"more than the height", 9, {" ", " ", " ", " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("");
    for (int row = 2; row <= 5; ++row) {
      const char text[] = {static_cast<char>('A' + row - 2), 0};
      // The bars in columns 1 and 5 stand just outside columns 2 to 4, so a scroll that is one
      // column too wide would move or blank them.
      Put(1, row, "|", 0x07);
      Put(2, row, text, 0x07);
      Put(5, row, "|", 0x07);
    }
    // The corners come as left, top, right, bottom. Positive lines move the rows up, negative ones
    // down; 0, or more than the height, blanks the rectangle.
    platform::ScrollWindow(2, 2, 4, 5, c.lines, 0x1E);
    for (int row = 2; row <= 5; ++row) {
      const std::string text = testsupport::ScreenRowText(row);
      EXPECT_EQ(text.substr(0, 1), "|") << "outside the rectangle stays";
      EXPECT_EQ(text.substr(1, 1), c.rows[row - 2]) << "row " << row;
      EXPECT_EQ(text.substr(4, 1), "|");
      // A row that moved keeps its own attribute 0x07, while a row blanked by the scroll takes
      // 0x1E. Scrolling down two puts 'A' from row 2 in row 4 and blanks rows 2 and 3.
      const bool blank = std::strcmp(c.rows[row - 2], " ") == 0;
      EXPECT_EQ(testsupport::ScreenAttr(2, row), blank ? 0x1E : 0x07) << "row " << row;
    }
  }
}

TEST(ScriptMemory, ClaimsStayWithinTheLimit) {
  Start("");
  EXPECT_EQ(platform::FreeMemory(), 640u * 1024);
  platform::SetMemoryLimit(1000);
  EXPECT_TRUE(platform::ClaimMemory(600));
  // 600 + 401 is one over the limit. The refused claim takes nothing, so 400 bytes stay free.
  EXPECT_FALSE(platform::ClaimMemory(401));
  EXPECT_EQ(platform::FreeMemory(), 400u);
  platform::ReleaseMemory(600);
  EXPECT_TRUE(platform::ClaimMemory(1000));
  EXPECT_EQ(platform::FreeMemory(), 0u);
  // The limit drops below the 1000 bytes still claimed. Free memory then reads 0, not a huge
  // number from an unsigned 10 - 1000.
  platform::SetMemoryLimit(10);
  EXPECT_EQ(platform::FreeMemory(), 0u);
  Start("");
  EXPECT_EQ(platform::FreeMemory(), 640u * 1024) << "a start resets the limit";
}

// A program started the way the programs start, in a child process: it reads keys (or waits
// idly for them) until the script ends it.
[[noreturn]] void RunScriptedProgram(const char* keys, const char* keyFile, const char* screenFile,
                                     bool idle = false) {
  // Each variable is either set or removed, so that a value in the tester's own environment cannot
  // choose the script.
  if (keys != nullptr) {
    setenv("CORVIL_KEYS", keys, 1);
  } else {
    unsetenv("CORVIL_KEYS");
  }
  if (keyFile != nullptr) {
    setenv("CORVIL_KEYFILE", keyFile, 1);
  } else {
    unsetenv("CORVIL_KEYFILE");
  }
  setenv("CORVIL_SCREEN", screenFile, 1);
  // Status 2 marks a refused start and keeps it apart from the 3 that the end of the script gives.
  if (platform::StartPlatform() != platform::StartResult::Ok) std::exit(2);
  Put(1, 1, "reading", 0x1F);
  for (;;) {
    if (idle) (void)platform::IdleWait(-1, nullptr, nullptr);
    const KeyCode key = platform::ReadKey();
    // The character read becomes the attribute of "key", so the final dump shows which key the
    // program took last.
    Put(1, 2, "key", static_cast<uint8_t>(key.character));
  }
}

TEST(ScriptEnd, ReadingPastTheEndDumpsAndExitsWithThree) {
  testsupport::TempDir dir = testsupport::EnterTempDir();
  const std::string screen = dir.path + "/screen.txt";
  testsupport::WriteHostFile(screen, "before\n");
  // The statement runs in a child process, so its environment, screen and exit leave the test
  // process untouched. The empty pattern accepts whatever it writes to standard error.
  EXPECT_EXIT(RunScriptedProgram("<dump>a", nullptr, screen.c_str()), ::testing::ExitedWithCode(3),
              "");
  const std::string text = testsupport::ReadHostFile(screen);
  ASSERT_EQ(text.substr(0, 7), "before\n") << "dumps are appended";
  const std::string dumps = text.substr(7);
  EXPECT_TRUE(testsupport::MatchesGolden("platform_script_end", dumps));
  testsupport::LeaveTempDir(dir);
}

TEST(ScriptEnd, EveryWayOfGivingAScriptEndsTheSameWay) {
  testsupport::TempDir dir = testsupport::EnterTempDir();
  const std::string screen = dir.path + "/screen.txt";
  const std::string keyFile = dir.path + "/keys.txt";
  // The line breaks only split the script: as keys they would be typed, and the golden count of
  // two dumps, one marked and one at the end, covers the reading of 'a' between them.
  testsupport::WriteHostFile(keyFile, "<dump>\na\n");
  struct Case {
    const char* name;
    const char* keys;
    const char* keyFile;
    bool idle;
    int dumps;
  };
  const Case cases[] = {
      {"an empty script still selects the script front end", "", nullptr, false, 1},
      {"key file split into lines", nullptr, keyFile.c_str(), false, 2},
      {"idle wait past the end", "<dump>a", nullptr, true, 2},
      {"inline script wins over the key file", "", keyFile.c_str(), false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Dumps are appended, so without emptying the file each case would count those of the cases
    // before it.
    testsupport::WriteHostFile(screen, "");
    EXPECT_EXIT(RunScriptedProgram(c.keys, c.keyFile, screen.c_str(), c.idle),
                ::testing::ExitedWithCode(3), "");
    const std::string text = testsupport::ReadHostFile(screen);
    int dumps = 0;
    // Counts dumps by a line ending that has to occur once in each. Going on from at + 1 moves the
    // search past the match just found.
    for (std::size_t at = text.find("==\n"); at != std::string::npos;
         at = text.find("==\n", at + 1)) {
      ++dumps;
    }
    EXPECT_EQ(dumps, c.dumps);
    // The size shows that nothing but dumps was written. The parent can measure with its own
    // screen because a dump's length does not depend on what the screen holds.
    EXPECT_EQ(text.size(), static_cast<std::size_t>(c.dumps) * platform::FormatScreenDump().size());
  }
  testsupport::LeaveTempDir(dir);
}

[[noreturn]] void ReturnFromMain(const char* screenFile) {
  setenv("CORVIL_KEYS", "a", 1);
  setenv("CORVIL_SCREEN", screenFile, 1);
  if (platform::StartPlatform() != platform::StartResult::Ok) std::exit(2);
  (void)platform::ReadKey();
  Put(1, 1, "done", 0x07);
  std::exit(0);  // as when main returns, without ExitProgram
}

TEST(ScriptEnd, AProgramThatReturnsFromMainIsDumpedToo) {
  testsupport::TempDir dir = testsupport::EnterTempDir();
  const std::string screen = dir.path + "/screen.txt";
  // The one key is read and no read goes past the end, so the program leaves with its own status 0
  // and not with 3.
  EXPECT_EXIT(ReturnFromMain(screen.c_str()), ::testing::ExitedWithCode(0), "");
  const std::string text = testsupport::ReadHostFile(screen);
  EXPECT_EQ(text.size(), platform::FormatScreenDump().size());
  // "done" was put on the screen after the last read, so the dump must have been made at exit.
  EXPECT_EQ(text.substr(0, 5), "done ");
  testsupport::LeaveTempDir(dir);
}

TEST(ScriptEnd, ABadScriptIsRefusedWithItsTokenAndPosition) {
  // Positions count from 1: 'a' is at 1 and the refused token begins at 2. The start fails, so no
  // key is read.
  EXPECT_EXIT(RunScriptedProgram("a<Nope>", nullptr, "/dev/null"), ::testing::ExitedWithCode(2),
              "key script: unknown key \"<Nope>\" at position 2");
  EXPECT_EXIT(RunScriptedProgram(nullptr, "/no/such/keys", "/dev/null"),
              ::testing::ExitedWithCode(2), "cannot read CORVIL_KEYFILE \"/no/such/keys\"");
}

// CORVIL_MONO and CORVIL_TIME as a program started from the environment sees them.
[[noreturn]] void StartFromEnvironment(const char* mono, const char* time) {
  // A script is given, even an empty one, so that the headless front end is chosen and no terminal
  // is needed.
  setenv("CORVIL_KEYS", "", 1);
  unsetenv("CORVIL_KEYFILE");
  setenv("CORVIL_SCREEN", "/dev/null", 1);
  if (mono != nullptr) {
    setenv("CORVIL_MONO", mono, 1);
  } else {
    unsetenv("CORVIL_MONO");
  }
  setenv("CORVIL_TIME", time, 1);
  if (platform::StartPlatform() != platform::StartResult::Ok) std::exit(2);
  const bool monochrome = platform::VideoModeByte() == 7;
  const platform::TimeOfDay now = platform::CurrentTime();
  // The exit status is all that the parent sees, so it carries both answers: tens for the display,
  // units for the time. 11 is monochrome at 08:30:15, 21 is colour at that time.
  std::exit((monochrome ? 10 : 20) + (now == platform::TimeOfDay{8, 30, 15, 0} ? 1 : 0));
}

TEST(ScriptEnd, EnvironmentGivesMonochromeAndTheTimeOfDay) {
  EXPECT_EXIT(StartFromEnvironment("1", "08:30:15"), ::testing::ExitedWithCode(11), "");
  EXPECT_EXIT(StartFromEnvironment(nullptr, "08:30:15"), ::testing::ExitedWithCode(21), "");
  // From the environment the message names the variable, where a direct StartScript says "time of
  // day".
  EXPECT_EXIT(StartFromEnvironment(nullptr, "8:30"), ::testing::ExitedWithCode(2),
              "CORVIL_TIME: expected HH:MM:SS, not \"8:30\"");
}

TEST(ScriptEnd, OutOfMemoryEndsTheProgramInOnePlace) {
  // Status 1 sets this end apart from a refused start (2) and the end of a script (3).
  EXPECT_EXIT(platform::OutOfMemory(), ::testing::ExitedWithCode(1), "Out of memory");
}

}  // namespace
