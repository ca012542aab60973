// The editor component's control record as the compiler's source.
#include "author/editor_source.h"

namespace author {
namespace {

// Presents an editor control record to the compiler as a source. The file name, text view and
// unconverted flag are read once when the source is built, while the cursor is read and moved
// later through two callbacks that recover the record from the untyped context pointer.
uint32_t ControlCursor(void* context) {
  return static_cast<editor::EditorControl*>(context)->cursorOffset;
}
void SetControlCursor(void* context, uint32_t offset) {
  auto* control = static_cast<editor::EditorControl*>(context);
  // The limit is applied before the cast to 16 bits: with a text of 500 bytes, offset 70000 gives
  // 500, where casting first would wrap it to 4464.
  control->cursorOffset =
      static_cast<uint16_t>(offset > control->textLength ? control->textLength : offset);
}

}  // namespace

compiler::EditorSource EditorControlSource(editor::EditorControl& control) {
  compiler::EditorSource source;
  if (control.fileName != nullptr) source.fileName = control.fileName;
  // With no text buffer the field keeps its initial value, so no view is built on a null pointer.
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

}  // namespace author
