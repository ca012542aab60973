// The text in the tool's editor as the compiler's source: the editor component's control record
// behind the compiler's EditorSource.
#pragma once

#include "compiler/source_text.h"
#include "editor/editor.h"

namespace author {

// An EditorSource over the editor component's control record (its file name, text and
// cursorOffset); valid while the record lives. Moving the cursor past the text puts it at the
// end of the text.
compiler::EditorSource EditorControlSource(editor::EditorControl& control);

}  // namespace author
