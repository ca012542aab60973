// The text loaded in the editor, as the authoring tool hands it to a compile (an unsaved text of
// its file) and puts the cursor on the compile's error: its file name, its bytes and a way to
// read and move the editor's cursor. A plain record of function pointers, so that the editor
// (or a test) can stand behind it without the compiler knowing the editor's insides.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace compiler {

struct EditorSource {
  // Full path in capitals of the file loaded in the editor; empty when none is loaded.
  std::string_view fileName;
  // The edited text, unsaved changes included: lines ended by CR LF or LF.
  std::string_view text;
  // The editor's cursor as an offset in text. Either may be null (nothing to read or move).
  uint32_t (*getCursor)(void* context) = nullptr;
  void (*setCursor)(void* context, uint32_t offset) = nullptr;
  void* context = nullptr;
  // The text is UTF-8 (a UTF-8 file the editor keeps as its bytes), else code page 437.
  bool utf8 = false;
};

// A plain editor text for tests and tools: the record owns the bytes and the cursor.
struct PlainEditorText {
  std::string fileName;
  std::string text;
  uint32_t cursor = 0;
};

// An EditorSource over a PlainEditorText; valid while the record lives and is not changed.
EditorSource PlainEditorSource(PlainEditorText& plain);

// Reads and moves the cursor through the source; 0 and nothing when the source has no hooks.
uint32_t EditorCursor(const EditorSource& source);
void SetEditorCursor(const EditorSource& source, uint32_t offset);

}  // namespace compiler
