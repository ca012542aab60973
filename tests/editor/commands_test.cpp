// The editor's commands as a table: a text with the cursor (and block) marked, the keys typed,
// and the text, cursor and block afterwards.
#include "tests/editor/editor_fixture.h"

namespace {

using editortest::EditorFixture;

struct CommandCase {
  const char* name;
  const char* before;  // "|" cursor, "[" "]" block
  const char* keys;    // key script
  const char* after;
};

class Commands : public EditorFixture {};

TEST_F(Commands, Table) {
  const CommandCase cases[] = {
      {"type in insert mode", "ab|c", "XY", "abXY|c"},
      {"enter splits", "ab|cd", "<Enter>", "ab\r\n|cd"},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Load(c.before);
    Run(c.keys);
    EXPECT_EQ(Marked(), c.after);
    TearDown();
  }
}

}  // namespace
