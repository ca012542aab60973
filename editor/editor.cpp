// The editor component's interface operations (first stand-in bodies).
#include "editor/editor.h"

namespace editor {

InitResult InitEditor(EditorControl&, uint16_t, int, int, int, int, uint8_t, uint16_t,
                      std::string_view, const uint8_t*, IdleCallback) {
  return InitResult::NoMemory;
}
void ReleaseEditor(EditorControl&) {}
void ResetEditor(EditorControl& control) { control.changeFlags = 0; }
int EditText(EditorControl&, std::string_view) { return -1; }
bool TextModified(const EditorControl& control) { return (control.changeFlags & 1) != 0; }
std::string EditorFileName(const EditorControl& control) {
  return control.fileName ? std::string(control.fileName) : std::string();
}
std::string_view EditorText(const EditorControl& control) {
  if (!control.textStart) return {};
  return {reinterpret_cast<const char*>(control.textStart), control.textLength};
}
void EditorWrite(int, int, std::string_view) {}
LoadResult LoadText(EditorControl&, std::string_view) { return LoadResult::CannotOpen; }
SaveResult SaveText(EditorControl&, bool) { return SaveResult::CreateFailed; }
std::string BackupName(std::string_view name) { return std::string(name) + ".BAK"; }
void MakeBackup(std::string_view) {}
uint16_t EditorMarker(int) { return 0; }

}  // namespace editor
