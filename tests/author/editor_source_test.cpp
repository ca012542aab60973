// The editor component's control record as the compiler's source: what the compiler reads from
// it and where an error puts the editor's cursor.
#include "author/editor_source.h"

#include <gtest/gtest.h>

#include "compiler/compiler.h"
#include "console/path_names.h"
#include "console/screen.h"
#include "support/golden.h"
#include "viewer/viewer.h"

namespace author {
namespace {

// The record holds plain pointers into name and text, so both strings must outlive it and the
// source made from it. The source stays tied to the record: moving the cursor through one shows in
// the other.
TEST(EditorControlSource, ReadsAndMovesTheControlRecord) {
  std::string name = "C:\\DOCS\\T.HLS";
  std::string text = "ab\r\ncd\r\n";
  editor::EditorControl control;
  control.fileName = name.data();
  control.textStart = reinterpret_cast<uint8_t*>(text.data());
  control.textLength = static_cast<uint16_t>(text.size());
  control.fileFormat.unconverted = true;
  const compiler::EditorSource source = EditorControlSource(control);
  EXPECT_EQ(source.fileName, name);
  EXPECT_EQ(source.text, text);
  EXPECT_TRUE(source.utf8);
  struct Case {
    const char* name;
    uint32_t offset;
    uint16_t cursor;  // where the editor's cursor ends up
  };
  // The text is 8 bytes long, so 8 is the last valid offset and larger ones stop there. 0x10005
  // cut to 16 bits would be 5, a valid place, so the limit must be applied before the value is
  // narrowed.
  const Case cases[] = {
      {"start", 0, 0},
      {"inside", 5, 5},
      {"end of text", 8, 8},
      {"past the end", 9, 8},
      {"beyond the cursor's range", 0x10005, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    compiler::SetEditorCursor(source, c.offset);
    EXPECT_EQ(control.cursorOffset, c.cursor);
    EXPECT_EQ(compiler::EditorCursor(source), c.cursor);
  }
}

TEST(EditorControlSource, AnEmptyRecordGivesNoNameAndNoText) {
  editor::EditorControl control;
  const compiler::EditorSource source = EditorControlSource(control);
  EXPECT_TRUE(source.fileName.empty());
  EXPECT_TRUE(source.text.empty());
  EXPECT_FALSE(source.utf8);
}

TEST(EditorControlSource, TheCompilerPutsTheCursorOnTheError) {
  testsupport::StartKeys("");
  console::ResetConsole();
  viewer::ResetViewer();
  compiler::ResetCompiler();
  compiler::SetInteractive(false);
  testsupport::TempDir dir = testsupport::EnterTempDir();
  bool cutShort = false;
  std::string name = console::CompleteFileName("T.HLS", ".HLS", cutShort);
  std::string text = "!CATEGORY=A\r\n~(NOPE)x~\r\n";
  editor::EditorControl control;
  control.fileName = name.data();
  control.textStart = reinterpret_cast<uint8_t*>(text.data());
  control.textLength = static_cast<uint16_t>(text.size());
  // A start that differs from the expected place, so a cursor that was never moved fails the
  // check.
  control.cursorOffset = 3;
  // No T.HLS is written to the directory, so the error about NOPE has to come from the record's
  // text.
  compiler::SetCompilerEditor(EditorControlSource(control));
  std::string errorText;
  uint8_t errorCode = 0;
  compiler::CompileHelpSource("T.HLS", errorText, errorCode, false);
  EXPECT_NE(errorCode, 0);
  EXPECT_EQ(compiler::Compiler().report.message, "Category NOPE not found");
  // The first line takes 13 bytes with its CR LF, and "~(NOPE" 6 more: offset 19 is the closing
  // parenthesis, just after the unknown name.
  EXPECT_EQ(control.cursorOffset, 13 + 6);
  // The compiler was given a source tied to the local record, so it is reset before that record
  // goes out of scope.
  compiler::ResetCompiler();
  testsupport::LeaveTempDir(dir);
}

}  // namespace
}  // namespace author
