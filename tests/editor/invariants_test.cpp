// The editor's invariants after edit runs that once broke them: positions inside the text, the
// window's rows and the status row's line and column those of the text and the cursor.
#include <string>

#include "tests/editor/editor_fixture.h"
#include "tests/editor/editor_invariants.h"

namespace {

using editortest::EditorFixture;

struct Window {
  uint8_t left, top, right, bottom;  // 0-based corners, as the host sets them
};
constexpr Window fullScreen{0, 0, 79, 23}, tiny{0, 0, 9, 2}, narrow{29, 4, 49, 11};

struct InvariantCase {
  const char* name;
  std::string text;
  uint16_t cursor;
  Window window;
  uint16_t stateFlags;
  std::string keys;  // queued, so that messages are answered by the ended script's Esc
};

std::string Lines(int count, const std::string& line, int special, const std::string& other) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += (i == special ? other : line) + "\r\n";
  return text;
}

class EditorInvariants : public EditorFixture {
 protected:
  // Runs each edit run of keys (runs separated by '|' are separate calls, as a host makes
  // them, on the screen as the last one left it) and checks the invariants after each.
  void Check(const InvariantCase& c) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Load(c.text);
    control.cursorOffset = c.cursor;
    control.windowLeft = c.window.left;
    control.windowTop = c.window.top;
    control.windowRight = c.window.right;
    control.windowBottom = c.window.bottom;
    control.stateFlags = c.stateFlags;
    testsupport::StartKeys("");
    std::size_t from = 0;
    for (;;) {
      const std::size_t bar = c.keys.find('|', from);
      const std::string run = c.keys.substr(from, bar - from);
      SCOPED_TRACE("run " + run);
      (void)editor::EditText(control, run);
      EXPECT_EQ(editortest::BrokenInvariant(control), "");
      std::string what;
      EXPECT_TRUE(editortest::ShownAsRedrawn(control, what)) << what;
      EXPECT_EQ(editortest::BrokenInvariant(control), "") << "after a redraw";
      if (bar == std::string::npos) break;
      from = bar + 1;
    }
  }
};

const std::string f10("\0D", 2), home("\0G", 2), ctrlEnd("\0u", 2);

TEST_F(EditorInvariants, AfterRunsThatBrokeThem) {
  const InvariantCase cases[] = {
      {"a CR typed before the LF of a line", "\n\n\n\n", 0, fullScreen, 3,
       "\x04\x10\r" + f10 + "|\x1B"},
      {"the cursor left past the end of its line", "ab\r\ncd", 1, fullScreen, 3,
       "\x04\x04\x04" + f10 + "|\x1B"},
      {"a block move without the space for it",
       Lines(2048, "The quick brown fox", 1025, "MIDDLE line"), 0, fullScreen, 3,
       "\x11\x06MIDDLE\r\r" + home + "\x0B\x0B\r\x0B\x16\x1B\x17\x17" + f10 + "|" + f10},
      {"a full text of over-long lines in a tiny window", std::string(58113, '\xEE'), 29056, tiny,
       3, "\x1A\x0B\x0B\x0B\x16\x01\r\x18" + ctrlEnd},
      {"typing into an over-long line that no line end fits into", std::string(58220, 'a'), 100,
       fullScreen, 3, std::string("\0O", 2) + "x\x1B"},
      {"Enter after a line feed typed into the line", "ab", 0, fullScreen, 3,
       "\x1B|x\x10\ny\r\x1B"},
      {"a word marked and deleted in an empty text", "", 0, tiny, 3, " !\x0B\x14 \r\x0B\x19"},
      {"the same in a narrow window", "", 0, narrow, 3, " !\x0B\x14 \r\x0B\x19"},
  };
  for (const InvariantCase& c : cases) Check(c);
}

// A CR typed into a line of an LF file is part of the line's text: the next edit run finds the
// line and the cursor as they were, and no blank goes.
TEST_F(EditorInvariants, ACarriageReturnTypedIntoAnLfLineStaysText) {
  Load("\n\n\n\n");
  Run("", "\x04\x10\r" + f10);
  EXPECT_EQ(Marked(), " \r|\n\n\n\n");
  Run("", "\x1B");
  EXPECT_EQ(Marked(), " \r|\n\n\n\n");
  Run("", std::string("\0O", 2) + "x\x1B");
  EXPECT_EQ(Marked(), " \rx|\n\n\n\n");
}

}  // namespace
