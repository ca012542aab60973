// The editor's text as a compiler source: plain and editor-component implementations.
#include "compiler/source_text.h"

#include <cstring>

#include "editor/editor.h"

namespace compiler {

namespace {

uint32_t PlainCursor(void* context) {
  return static_cast<PlainEditorText*>(context)->cursor;
}
void SetPlainCursor(void* context, uint32_t offset) {
  static_cast<PlainEditorText*>(context)->cursor = offset;
}

uint32_t ControlCursor(void* context) {
  return static_cast<editor::EditorControl*>(context)->cursorOffset;
}
void SetControlCursor(void* context, uint32_t offset) {
  auto* control = static_cast<editor::EditorControl*>(context);
  control->cursorOffset =
      static_cast<uint16_t>(offset > control->textLength ? control->textLength : offset);
}

}  // namespace

EditorSource PlainEditorSource(PlainEditorText& plain) {
  return EditorSource{plain.fileName, plain.text, PlainCursor, SetPlainCursor, &plain};
}

EditorSource EditorControlSource(editor::EditorControl& control) {
  EditorSource source;
  if (control.fileName != nullptr) source.fileName = control.fileName;
  if (control.textStart != nullptr) {
    source.text =
        std::string_view(reinterpret_cast<const char*>(control.textStart), control.textLength);
  }
  source.utf8 = control.fileFormat.unconverted;
  source.getCursor = ControlCursor;
  source.setCursor = SetControlCursor;
  source.context = &control;
  return source;
}

uint32_t EditorCursor(const EditorSource& source) {
  return source.getCursor != nullptr ? source.getCursor(source.context) : 0;
}

void SetEditorCursor(const EditorSource& source, uint32_t offset) {
  if (source.setCursor != nullptr) source.setCursor(source.context, offset);
}

}  // namespace compiler
