// The editor component's control record as the compiler's source: what the compiler reads from
// it and where an error puts the editor's cursor.
#include "author/editor_source.h"

#include <gtest/gtest.h>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "console/path_names.h"
#include "console/screen.h"
#include "support/golden.h"
#include "viewer/viewer.h"

namespace author {
namespace {

// EditorControl holds raw pointers into name and text, so both strings must outlive control and
// the source built from it. The eight bytes of text make the end-of-text cursor position 8.
TEST(EditorControlSource, ReadsAndMovesTheControlRecord) {
  std::string name = "C:\\DOCS\\T.HLS";
  std::string text = "ab\r\ncd\r\n";
  editor::EditorControl control;
  control.fileName = name.data();
  control.textStart = reinterpret_cast<uint8_t*>(text.data());
  control.textLength = static_cast<uint16_t>(text.size());
  // This flag is what makes the source report utf8; the default record in the next test reports
  // false.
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
  // Offsets beyond the text stop at its length, so 9 gives 8. The last case guards the narrowing
  // to 16 bits: 0x10005 cut down first would become 5, a believable but wrong position, so the
  // limit has to be applied to the full 32-bit value.
  const Case cases[] = {
      {"start", 0, 0},
      {"inside", 5, 5},
      {"end of text", 8, 8},
      {"past the end", 9, 8},
      {"beyond the cursor's range", 0x10005, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The source is const, yet setting its cursor writes through to control. Reading it back
    // through EditorCursor shows that both directions use the same field.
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

TEST(EditorControlSource, TheErrorOfItsCompilePlacesTheCursor) {
  testsupport::StartKeys("");
  console::ResetConsole();
  viewer::ResetViewer();
  testsupport::TempDir dir = testsupport::EnterTempDir();
  bool cutShort = false;
  std::string name = console::CompleteFileName("T.HLS", ".HLS", cutShort);
  std::string text = "!CATEGORY=A\r\n~(NOPE)x~\r\n";
  editor::EditorControl control;
  control.fileName = name.data();
  control.textStart = reinterpret_cast<uint8_t*>(text.data());
  control.textLength = static_cast<uint16_t>(text.size());
  // A starting cursor away from the expected 19 ensures that the final check sees a real move.
  control.cursorOffset = 3;
  const compiler::EditorSource source = EditorControlSource(control);
  compiler::UnsavedSources sources;
  // The text is handed over in memory under the full host path, and no t.hls is written to the
  // directory. The same path must be given to ErrorOffsetInText below, so that the error is
  // matched to this text.
  sources.texts[dir.path + "/t.hls"] = compiler::SourceBytes{std::string(source.text), true};
  compiler::CompileRequest request;
  request.mainSource = "t.hls";
  request.sources = &sources;
  const compiler::CompileResult result = compiler::Compile(request);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error.message, "Category NOPE not found");
  uint32_t offset = 0;
  ASSERT_TRUE(compiler::ErrorOffsetInText(result, dir.path + "/t.hls", source.text, offset));
  compiler::SetEditorCursor(source, offset);
  // The first line takes 13 bytes with its CR LF. In the second, offset 6 is the parenthesis that
  // closes (NOPE), so the cursor lands at 19, just behind the unknown name.
  EXPECT_EQ(control.cursorOffset, 13 + 6);
  testsupport::LeaveTempDir(dir);
}

}  // namespace
}  // namespace author
