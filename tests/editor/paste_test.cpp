// Pasting into the editor: a pasted text is inserted at the cursor as one insertion, its line
// ends as the line's own, every other byte literally, and no byte of it runs a command.
#include <string>
#include <vector>

#include "tests/editor/editor_fixture.h"

namespace {

using editortest::EditorFixture;

class EditorPaste : public EditorFixture {};

TEST_F(EditorPaste, IsInsertedAsTextInOneInsertion) {
  struct Case {
    const char* name;
    std::string loaded;  // marked text
    std::string script;
    std::string want;  // marked text after the run
  };
  const std::vector<Case> cases = {
      {"line ends become the text's CR LF", "ab|cd\r\nxy\r\n", "<paste>1\r2\n3\r\n4</paste>",
       "ab1\r\n2\r\n3\r\n4|cd\r\nxy\r\n"},
      {"or its LF", "ab|cd\nxy\n", "<paste>1\r2\r\n</paste>", "ab1\n2\n|cd\nxy\n"},
      {"tabs, control bytes and ^Z stand in the text", "ab|cd",
       "<paste>\t\x01\x0b\x19\x1a\x1b[A</paste>", "ab\t\x01\x0b\x19\x1a\x1b[A|cd"},
      {"^K ^Y and ^Y delete nothing", "[first]\r\n|second\r\n", "<paste>\x0b\x19z\x19</paste>",
       "[first]\r\n\x0b\x19z\x19|second\r\n"},
      {"a command begun before the paste is dropped", "[ab]|cd", "<C-k><paste>y</paste>",
       "[ab]y|cd"},
      {"keys after a paste are keys again", "ab|cd", "<paste>x</paste><C-y>", "|"},
      {"UTF-8 as the code page's characters", "|", "<paste>é╔</paste>", "\x82\xc9|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control.stateFlags &= static_cast<uint16_t>(~editor::stateBlockShown);
    Load(c.loaded);
    (void)Run(c.script);
    EXPECT_EQ(Marked(), c.want);
    EXPECT_TRUE(editor::TextModified(control));
  }
}

// The whole paste or nothing: one that does not fit leaves the text as it was.
TEST_F(EditorPaste, APasteThatDoesNotFitChangesNothing) {
  const std::string text = editortest::ShortLines(control.capacity - 100);
  Load("|" + text);
  (void)Run("<paste>" + std::string(300, 'p') + "</paste>");
  EXPECT_EQ(Text(), text);
}

}  // namespace
