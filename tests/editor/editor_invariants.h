// What the editor component keeps true between edit runs, checked from its text alone: every
// position inside the text, the window's rows and the cursor's row as the text lays them out,
// the status row's line and column those of the cursor, and the window as a full redraw shows
// it. Shared by the editor tests and the editor fuzz target.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "editor/component.h"
#include "editor/editor.h"
#include "platform/platform.h"

namespace editortest {

// The cells of the editor's window, row after row.
inline std::string WindowCells() {
  const editor::EditorState& state = editor::State();
  std::string cells;
  for (int row = 0; row < state.height; ++row) {
    const uint8_t* at =
        platform::VideoMemory() + ((state.top + row) * platform::screenColumns + state.left) * 2;
    cells.append(reinterpret_cast<const char*>(at), static_cast<std::size_t>(state.width) * 2);
  }
  return cells;
}

// The text of a status row field: the characters from column from (window column) up to to,
// cut at the window's edge, trailing blanks removed.
inline std::string StatusField(int from, int to) {
  const editor::EditorState& state = editor::State();
  std::string field;
  for (int x = from; x < to && x < state.width; ++x) {
    field += static_cast<char>(
        platform::VideoMemory()[(state.top * platform::screenColumns + state.left + x) * 2]);
  }
  while (!field.empty() && field.back() == ' ') field.pop_back();
  return field;
}

// The first invariant the component breaks after an edit run, or "" when it keeps them all.
inline std::string BrokenInvariant(const editor::EditorControl& control) {
  const editor::EditorState& state = editor::State();
  const uint32_t length = control.textLength;
  const uint8_t* text = control.textStart;
  if (length > control.capacity) return "length within the capacity";
  if (text[length] != 0x1A) return "the text followed by ^Z";
  if (control.cursorOffset > length) return "cursor inside the text";
  if (control.blockBegin > length || control.blockEnd > length) return "block inside the text";
  for (int i = 0; i < editor::posCount; ++i) {
    if (state.pos[static_cast<std::size_t>(i)] > length)
      return "position " + std::to_string(i) + " inside the text";
  }
  for (int i :
       {editor::posFirstShown, editor::posLineStart, editor::posPrevious0, editor::posPrevious1}) {
    const uint16_t p = state.pos[static_cast<std::size_t>(i)];
    if (p > 0 && text[p - 1] != '\n') return "position " + std::to_string(i) + " at a line start";
  }
  // The cursor's line is the current line, and it stands on its row of the window.
  uint32_t lineStart = control.cursorOffset;
  while (lineStart > 0 && text[lineStart - 1] != '\n') --lineStart;
  if (lineStart != state.pos[editor::posLineStart]) return "the cursor on the current line";
  if (state.cursorRow < 1 || state.cursorRow > state.height - 2) return "the cursor row inside";
  int row = 1;
  for (uint32_t p = state.pos[editor::posFirstShown]; p < lineStart && row <= state.height; ++p) {
    if (text[p] == '\n') ++row;
  }
  if (state.pos[editor::posFirstShown] > lineStart || row != state.cursorRow)
    return "the current line on the cursor's row";
  // The status row: Line and Col of the cursor, as far as the window is wide enough.
  uint32_t line = 1;
  for (uint32_t p = 0; p < lineStart; ++p) line += text[p] == '\n' ? 1u : 0u;
  int column = 1;
  for (uint32_t p = lineStart; p < control.cursorOffset; ++p)
    column = text[p] == '\t' ? ((column - 1) / 8 + 1) * 8 + 1 : column + 1;
  auto fits = [&](const std::string& number, int at) {
    return number.substr(0, state.width > at ? static_cast<std::size_t>(state.width - at) : 0u);
  };
  const std::string lineText = std::to_string(line), columnText = std::to_string(column);
  if (StatusField(11, 16) != fits(lineText, 11))
    return "status Line " + StatusField(11, 16) + " for " + lineText;
  if (StatusField(20, 23) != fits(columnText, 20))
    return "status Col " + StatusField(20, 23) + " for " + columnText;
  return {};
}

// Whether the window shows what a full redraw of it shows: an edit run on the window as it
// stands and one on a wiped window give the same cells. Leaves the first difference in what.
inline bool ShownAsRedrawn(editor::EditorControl& control, std::string& what) {
  (void)editor::EditText(control, "\x1B");
  const std::string kept = WindowCells();
  const editor::EditorState& state = editor::State();
  for (int row = 0; row < state.height; ++row) {
    std::memset(
        platform::VideoMemory() + ((state.top + row) * platform::screenColumns + state.left) * 2, 0,
        static_cast<std::size_t>(state.width) * 2);
  }
  (void)editor::EditText(control, "\x1B");
  const std::string redrawn = WindowCells();
  const std::size_t rowBytes = static_cast<std::size_t>(state.width) * 2;
  for (std::size_t r = 0; r * rowBytes < kept.size(); ++r) {
    const std::string a = kept.substr(r * rowBytes, rowBytes);
    const std::string b = redrawn.substr(r * rowBytes, rowBytes);
    if (a == b) continue;
    std::string ta, tb;
    for (std::size_t x = 0; x < rowBytes; x += 2) {
      ta += a[x] >= 32 && a[x] < 127 ? a[x] : '.';
      tb += b[x] >= 32 && b[x] < 127 ? b[x] : '.';
    }
    what = "row " + std::to_string(r) + " shown |" + ta + "| redrawn |" + tb + "|";
    return false;
  }
  return true;
}

}  // namespace editortest
