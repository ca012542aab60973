// What the terminal is shown while the editor works: after a typed character the text row and
// the status row reach it together, never the row alone with the old column beside it.
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/golden.h"
#include "tests/editor/editor_fixture.h"

namespace {

using editortest::EditorFixture;

class EditorFrames : public EditorFixture {};

// The text of a screen row (1-based) of a shown screen.
std::string RowOf(const std::string& screen, int row) {
  std::string text;
  for (int c = 0; c < platform::screenColumns; ++c) {
    text.push_back(screen[static_cast<std::size_t>((row - 1) * 160 + c * 2)]);
  }
  return text;
}

TEST_F(EditorFrames, ATypedCharacterIsShownWithItsColumn) {
  Load("abc|def\r\nsecond line\r\n");
  testsupport::StartKeys("xy");
  platform::RecordShownScreens(true);
  (void)editor::EditText(control, {});
  const std::vector<std::string> shown = platform::TakeShownScreens();
  platform::RecordShownScreens(false);
  ASSERT_FALSE(shown.empty());
  bool sawX = false;
  for (const std::string& screen : shown) {
    const std::string text = RowOf(screen, 2);
    const std::string status = RowOf(screen, 1);
    SCOPED_TRACE(text + " / " + status);
    if (text.rfind("abcxdef", 0) == 0) {
      sawX = true;
      EXPECT_NE(status.find("Col 5 "), std::string::npos);
    }
    if (text.rfind("abcxydef", 0) == 0) {
      EXPECT_NE(status.find("Col 6 "), std::string::npos);
    }
  }
  EXPECT_TRUE(sawX);
}

}  // namespace
