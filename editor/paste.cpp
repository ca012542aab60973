// A text pasted into the terminal goes into the editor's text as one insertion: the editor's
// one entry for it, however long the text and whatever bytes it holds.
#include <algorithm>
#include <string>

#include "editor/component.h"

namespace editor {
namespace {

// The pasted text as bytes of the text: each line end of the paste (CR LF, CR or LF) becomes
// lineEnd; every other byte (a tab, a control byte, ^Z) stands for itself.
std::string PastedBytes(std::string_view text, std::string_view lineEnd) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\r' || ch == '\n') {
      bytes += lineEnd;
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      bytes.push_back(ch);
    }
  }
  return bytes;
}

}  // namespace

void InsertPastedText(std::string_view text) {
  EditorState& state = State();
  if (text.empty()) return;
  if (!StoreLine(state.column - 1)) {
    ReadLine();
    return;
  }
  const uint32_t start = state.pos[posLineStart];
  const uint32_t before = std::min<uint32_t>(BytesBeforeColumn(state.column), state.storedLength);
  const uint32_t place = start + before;
  const uint32_t endLength = SplitLineEndLength(start, LineContentEnd(start));
  const std::string bytes =
      PastedBytes(text, {reinterpret_cast<const char*>(LineEndBytesOf(endLength)), endLength});
  // One insertion: "ERROR: Out of space" leaves the text as it was when the whole does not fit.
  if (!InsertBytes(place, reinterpret_cast<const uint8_t*>(bytes.data()),
                   static_cast<uint32_t>(bytes.size()), false)) {
    ReadLine();
    return;
  }
  Control().changeFlags |= changeModified;
  state.lineNumberKnown = false;
  MarkAllRows();
  GoToOffset(place + static_cast<uint32_t>(bytes.size()));
}

}  // namespace editor
