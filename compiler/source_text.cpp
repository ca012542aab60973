// The editor's text as a compiler source: the plain implementation and the cursor calls.
#include "compiler/source_text.h"

namespace compiler {

namespace {

uint32_t PlainCursor(void* context) {
  return static_cast<PlainEditorText*>(context)->cursor;
}
void SetPlainCursor(void* context, uint32_t offset) {
  static_cast<PlainEditorText*>(context)->cursor = offset;
}

}  // namespace

EditorSource PlainEditorSource(PlainEditorText& plain) {
  return EditorSource{plain.fileName, plain.text, PlainCursor, SetPlainCursor, &plain};
}

uint32_t EditorCursor(const EditorSource& source) {
  return source.getCursor != nullptr ? source.getCursor(source.context) : 0;
}

void SetEditorCursor(const EditorSource& source, uint32_t offset) {
  if (source.setCursor != nullptr) source.setCursor(source.context, offset);
}

}  // namespace compiler
