// The editor window in video memory: the status row, text rows drawn from the text or from the
// LineBuffer, messages and questions, and vertical and horizontal scrolling.
#include <array>
#include <climits>
#include <cstring>

#include "console/path_names.h"
#include "editor/component.h"
#include "platform/platform.h"

namespace editor {
namespace {

// Draws the editor window straight into video memory, two bytes to a cell, with row 0 as the
// status row and text below it. Changes flag rows in rowDirty; DrawPending later composes each
// flagged row in rowImage and copies it to the screen, taking the cursor's row from the LineBuffer
// while a line is loaded. GoToLine picks the cursor row and the first shown line, scrolls cells
// and flags together, then reloads the LineBuffer. The status row bypasses rowImage: whoever
// overwrites it sets statusDirty, and DrawStatus rebuilds it. All of this relies on the limits
// SetupRunWindow sets.
constexpr int statusLineColumn = 6, lineField = 11, lineFieldWidth = 5;
constexpr int statusColColumn = 16, colField = 20, colFieldWidth = 3;

}  // namespace

// Polls bit 0 of the display status until it clears, at most 64 times, and returns either way, so
// a caller may still write while the bit is set.
void WaitForDisplayTime() {
  // Bounded, so that a status port stuck in blanking cannot hang the editor.
  for (int guard = 0; guard < 64 && (platform::DisplayStatus() & 0x01) != 0; ++guard) {
  }
}

namespace {

// One cell of the window row (0-based window row and column).
void PutCell(int row, int column, uint8_t ch, uint8_t attr) {
  const EditorState& state = State();
  // Clipping happens here, first to the window and then to the screen, so status texts may run
  // past the right edge and are simply cut off.
  if (column < 0 || column >= state.width || row < 0 || row >= state.height) return;
  const int x = state.left + column, y = state.top + row;
  if (x >= platform::screenColumns || y >= platform::screenRows) return;
  if (state.snow) WaitForDisplayTime();
  // A cell is a character byte followed by its attribute byte, rows one after another: with 80
  // columns, x 2 on y 1 is at byte (1 * 80 + 2) * 2 = 164.
  uint8_t* cell = platform::VideoMemory() + (y * platform::screenColumns + x) * 2;
  cell[0] = ch;
  cell[1] = attr;
}

// The four attributes of the chosen table.
struct Attributes {
  uint8_t text, header, block, highlight;
};
Attributes Current() {
  return {Attribute(attrText), Attribute(attrHeader), Attribute(attrBlock),
          Attribute(attrHighlight)};
}

// Ignores columns outside the window, which lets DrawTextRow count from a negative x for the part
// of a line scrolled off to the left.
void SetImage(int x, uint8_t ch, uint8_t attr) {
  EditorState& state = State();
  if (x < 0 || x >= state.width) return;
  state.rowImage[static_cast<std::size_t>(x) * 2] = ch;
  state.rowImage[static_cast<std::size_t>(x) * 2 + 1] = attr;
}

// The glyph and attribute for a text byte drawn in a row: a control character as its letter in
// the header attribute, 0xFF as the character 1.
void SetGlyph(int x, uint8_t byte, bool inBlock, const Attributes& attributes) {
  // Adding 64 turns byte 1 into 'A' and byte 26 into 'Z'. The header attribute wins over the block
  // attribute here, so a control character looks the same inside a marked block.
  if (byte < 32) {
    SetImage(x, static_cast<uint8_t>(byte + 64), attributes.header);
  } else {
    SetImage(x, byte == 0xFF ? 1 : byte, inBlock ? attributes.block : attributes.text);
  }
}

// Copies the row image into video memory, waiting for the retrace before each cell when snow
// avoidance is on.
void CopyImage(int row) {
  const EditorState& state = State();
  const int y = state.top + row;
  // The window can be wider than the space to its right, because SetupRunWindow never goes below
  // two columns: with left at 79 of 80 columns only one cell is copied. Without this limit the
  // copy would run into the next screen row.
  const int width = state.left + state.width <= platform::screenColumns
                        ? state.width
                        : platform::screenColumns - state.left;
  if (y >= platform::screenRows || width <= 0) return;
  uint8_t* cells = platform::VideoMemory() + (y * platform::screenColumns + state.left) * 2;
  if (!state.snow) {
    std::memcpy(cells, state.rowImage.data(), static_cast<std::size_t>(width) * 2);
    return;
  }
  for (int x = 0; x < width; ++x) {
    WaitForDisplayTime();
    cells[x * 2] = state.rowImage[static_cast<std::size_t>(x) * 2];
    cells[x * 2 + 1] = state.rowImage[static_cast<std::size_t>(x) * 2 + 1];
  }
}

bool BlockShown() {
  return (State().control->stateFlags & stateBlockShown) != 0;
}

// Draws the cursor's line from the LineBuffer, whose columns count from 1. The block is compared
// by column here, not by text offset as in DrawTextRow.
void DrawLineBufferRow(int row) {
  const EditorState& state = State();
  const Attributes attributes = Current();
  const uint32_t start = state.pos[posLineStart];
  const uint32_t lineEnd = start + state.storedLength;
  const uint16_t blockBegin = state.pos[posBlockBegin], blockEnd = state.pos[posBlockEnd];
  int beginColumn = state.blockBeginColumn, endColumn = state.blockEndColumn;
  // Column 0 means the mark has no column in this line, so its offset decides. A block that begins
  // before the line and ends after it gets 0 and 1000, which covers the whole row; one that begins
  // further down gets 1000 and covers nothing.
  if (beginColumn == 0) beginColumn = blockBegin < start ? 0 : 1000;
  if (endColumn == 0) endColumn = blockEnd > lineEnd ? 1000 : 0;
  const bool shown = BlockShown() && blockBegin < blockEnd;
  for (int x = 0; x < state.width; ++x) {
    const int column = state.hOffset + x + 1;
    const bool inBlock = shown && column >= beginColumn && column < endColumn;
    // The cell is blanked first, so tabs, spaces, covered columns and columns past the end of the
    // buffer need no glyph but still show the block attribute.
    SetImage(x, ' ', inBlock ? attributes.block : attributes.text);
    if (column <= lineColumns) {
      const auto at = static_cast<std::size_t>(column);
      const uint8_t b = state.line[at];
      if (!state.cover[at] && b != '\t' && b != ' ') SetGlyph(x, b, inBlock, attributes);
    }
  }
  CopyImage(row);
}

// Draws a line from the text bytes, starting at offset start. A start at or past the logical
// length gives a blank row, which is how rows below the end of the text are cleared.
void DrawTextRow(int row, uint32_t start) {
  const EditorState& state = State();
  const Attributes attributes = Current();
  const uint32_t n = LogicalLength();
  const uint16_t blockBegin = state.pos[posBlockBegin], blockEnd = state.pos[posBlockEnd];
  const bool shown = BlockShown() && blockBegin < blockEnd;
  // Counting from -hOffset keeps x + hOffset equal to the 0-based column in the line, so tab stops
  // stay in place when the window is scrolled sideways.
  int x = -state.hOffset;
  uint32_t p = start;
  if (start < n) {
    const uint32_t end = LineContentEnd(start);
    for (; p < end && x < state.width; ++p) {
      const uint8_t byte = At(p);
      const bool inBlock = shown && p >= blockBegin && p < blockEnd;
      if (byte == '\t') {
        // Tab stops are 8 columns apart in the line, not in the window. With hOffset 10 and x at
        // -7 the line column is 3, so next is (3 / 8 + 1) * 8 - 10 = -2, which is line column 8.
        const int next = ((x + state.hOffset) / 8 + 1) * 8 - state.hOffset;
        for (; x < next; ++x) SetImage(x, ' ', inBlock ? attributes.block : attributes.text);
        continue;
      }
      SetGlyph(x, byte, inBlock, attributes);
      ++x;
    }
  }
  // When the line has run out, p stands on its line end. The rest of the row is shown as block
  // only if that line end is marked too: for a line with content at 10 to 14, a block 12 to 20
  // colours the tail, a block 12 to 15 does not.
  const bool tailInBlock = shown && start < n && p >= blockBegin && p < blockEnd;
  if (x < 0) x = 0;
  for (; x < state.width; ++x) SetImage(x, ' ', tailInBlock ? attributes.block : attributes.text);
  CopyImage(row);
}

// Pads on the right so that a shorter number wipes out the digits of a longer one, as when 100
// becomes 99. A number wider than width is written whole.
void WriteNumber(int column, uint32_t value, int width) {
  std::string text = std::to_string(value);
  while (static_cast<int>(text.size()) < width) text += ' ';
  WriteStatusText(column, text, Attribute(attrHeader));
}

// Counts line feeds from the top only when the number is not known. Code that changes the line
// feeds before the current line must therefore clear lineNumberKnown, or adjust lineNumber itself.
uint32_t CurrentLineNumber() {
  EditorState& state = State();
  if (!state.lineNumberKnown) {
    state.lineNumber = 1 + CountLineFeeds(0, state.pos[posLineStart]);
    state.lineNumberKnown = true;
  }
  return state.lineNumber;
}

}  // namespace

// Looks the attribute up in the settings at each call, so a change of table or colours shows in
// whatever is drawn next, but rows already drawn keep the old one until they are marked.
uint8_t Attribute(int which) {
  const EditorState& state = State();
  const auto& tables = state.control->settings->screenSettings.attributes;
  return tables[static_cast<std::size_t>(state.tableIndex)][static_cast<std::size_t>(which)];
}

// Turns the window corners in the control, which are 0-based and inclusive, into a place and size
// that fit the screen. Reversed corners fall back to the smallest size instead of failing.
void SetupRunWindow() {
  EditorState& state = State();
  const EditorControl& control = *state.control;
  // Video modes 0 and 1 are the 40-column text modes.
  const int rowLength = platform::VideoModeByte() <= 1 ? 40 : 80;
  state.left = control.windowLeft < platform::screenColumns ? control.windowLeft
                                                            : platform::screenColumns - 1;
  // Leaves room for three rows, the smallest height allowed below, so raising the height to 3
  // cannot push the window off the bottom.
  state.top =
      control.windowTop < platform::screenRows - 2 ? control.windowTop : platform::screenRows - 3;
  state.width =
      control.windowRight >= control.windowLeft ? control.windowRight - control.windowLeft + 1 : 1;
  if (state.width > rowLength) state.width = rowLength;
  if (state.width > platform::screenColumns - state.left)
    state.width = platform::screenColumns - state.left;
  // This minimum comes after the screen limit and may exceed it by one column; PutCell, CopyImage
  // and WindowCells clip for that reason.
  if (state.width < 2) state.width = 2;
  state.height =
      control.windowBottom >= control.windowTop ? control.windowBottom - control.windowTop + 1 : 3;
  if (state.height > platform::screenRows - state.top)
    state.height = platform::screenRows - state.top;
  if (state.height < 3) state.height = 3;
  // The cursor stays in rows 1 to height - 2. The last row, height - 1, shows text but GoToLine
  // never leaves the cursor there.
  if (state.cursorRow > state.height - 2) state.cursorRow = state.height - 2;
  if (state.cursorRow < 1) state.cursorRow = 1;
}

void MarkAllRows() {
  EditorState& state = State();
  state.rowDirty.fill(true);
}

// Rows out of range are ignored, since GoToLine may pass a row that has just scrolled out of the
// window.
void MarkRow(int row) {
  if (row >= 0 && row < 26) State().rowDirty[static_cast<std::size_t>(row)] = true;
}

// Redraws the flagged rows from the top down. Ending the walk at the last flagged row saves
// looking for line starts that nothing needs.
void DrawPending() {
  EditorState& state = State();
  uint32_t start = state.pos[posFirstShown];
  const uint32_t n = LogicalLength();
  int lastDirty = 0;
  for (int row = 1; row < state.height; ++row) {
    if (state.rowDirty[static_cast<std::size_t>(row)]) lastDirty = row;
  }
  for (int row = 1; row <= lastDirty; ++row) {
    if (state.rowDirty[static_cast<std::size_t>(row)]) {
      // A waiting key stops the drawing so that typing is not held up. The rows left keep their
      // flags and the next call goes on with them; when the run is ending, everything is drawn
      // regardless.
      if (!state.endRun && KeyAvailable()) return;
      if (row == state.cursorRow && state.lineLoaded) {
        DrawLineBufferRow(row);
      } else {
        DrawTextRow(row, start);
      }
      state.rowDirty[static_cast<std::size_t>(row)] = false;
    }
    // The start moves on for clean rows too, or the next flagged row would show the wrong line.
    // Once it reaches n it stays there and the remaining rows come out blank.
    if (start < n) start = NextLineStart(start);
    if (start >= n) start = n;
  }
}

// Leaves statusDirty alone, so a caller that puts a text of its own here must set it, or
// DrawStatus will not remove the text.
void WriteStatusText(int column, std::string_view text, uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    PutCell(0, column + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
  }
}

void ClearStatus() {
  EditorState& state = State();
  for (int x = 0; x < state.width; ++x) PutCell(0, x, ' ', Attribute(attrText));
  state.statusDirty = true;
  state.sequenceShown = false;
}

// Works in two stages: a full rebuild when statusDirty is set, then just the line and column
// numbers that differ from those last shown. Ordinary cursor moves thus touch only a few cells.
void DrawStatus() {
  EditorState& state = State();
  const EditorControl& control = *state.control;
  const uint8_t header = Attribute(attrHeader);
  const uint32_t line = CurrentLineNumber();
  if (state.statusDirty) {
    for (int x = 0; x < state.width; ++x) PutCell(0, x, ' ', header);
    WriteStatusText(statusLineColumn, "Line", header);
    WriteStatusText(statusColColumn, "Col", header);
    if (control.stateFlags & stateInsert) WriteStatusText(24, "Insert", header);
    // The width tests show a word only where it fits whole: "Indent" at 31 needs 31 + 6 = 37
    // columns, "Tab" at 38 needs 41, and a drive with an 8.3 name at 42 needs 42 + 14 = 56.
    if ((control.stateFlags & stateAutoIndent) && state.width >= 37)
      WriteStatusText(31, "Indent", header);
    if ((control.stateFlags & stateTabMode) && state.width >= 41)
      WriteStatusText(38, "Tab", header);
    if (state.width >= 56 && control.fileName && control.fileName[0]) {
      const std::string name = control.fileName;
      std::string shown;
      // Only the drive and the bare name are shown, not the directories; the drive letter is put
      // in upper case, 'c' (99) becoming 'C' (67).
      if (name.size() >= 2 && name[1] == ':') {
        shown = name.substr(0, 2);
        if (shown[0] >= 'a' && shown[0] <= 'z') shown[0] = static_cast<char>(shown[0] - 32);
      }
      shown += console::NameOnly(name);
      WriteStatusText(42, shown, header);
    }
    // Neither value can occur, as lines and columns count from 1, so both numbers are written
    // again after the row was cleared.
    state.shownColumn = -1;
    state.shownLine = 0;
    state.statusDirty = false;
    state.sequenceShown = false;
  }
  if (line != state.shownLine) {
    WriteNumber(lineField, line, lineFieldWidth);
    state.shownLine = line;
  }
  if (state.column != state.shownColumn) {
    WriteNumber(colField, static_cast<uint32_t>(state.column), colFieldWidth);
    state.shownColumn = state.column;
  }
}

// Shows up to three keys of a command sequence, two cells each, in columns 0 to 5, just left of
// "Line" at column 6. Ctrl-K (11) appears as ^K, and a printable key gets the ^ as well.
void ShowSequence() {
  EditorState& state = State();
  const uint8_t header = Attribute(attrHeader);
  for (int i = 0; i < state.sequenceLength && i < 3; ++i) {
    const uint8_t key = state.sequence[static_cast<std::size_t>(i)];
    PutCell(0, i * 2, '^', header);
    PutCell(0, i * 2 + 1, key < 32 ? static_cast<uint8_t>(key + 64) : key, header);
  }
  state.sequenceShown = true;
  PlaceCursor();
}

// SetCursor counts from 1, hence the added ones. The column must already lie inside the window,
// which FixHorizontal sees to.
void PlaceCursor() {
  const EditorState& state = State();
  const int x = state.left + (state.column - 1 - state.hOffset);
  platform::SetCursor(x + 1, state.top + state.cursorRow + 1);
}

// Returns without waiting for a key; the text stays until the next DrawStatus rebuilds the row.
void ShowWarning(std::string_view text) {
  EditorState& state = State();
  ClearStatus();
  WriteStatusText(0, text, Attribute(attrHighlight));
  state.statusDirty = true;
}

// Waits for Esc and drops every other key. The rows still pending are drawn first, so that the
// message stands over an up-to-date text unless a waiting key cuts the drawing short.
void ShowMessage(std::string_view text) {
  EditorState& state = State();
  DrawPending();
  ClearStatus();
  std::string all(text);
  all += ". Press <ESC>";
  WriteStatusText(0, all, Attribute(attrHighlight));
  // The cursor goes just after the message, or to the last window column when the message fills
  // the row.
  const int x =
      static_cast<int>(all.size()) < state.width ? static_cast<int>(all.size()) : state.width - 1;
  platform::SetCursor(state.left + x + 1, state.top + 1);
  while (ReadRawKey(false) != 27) {
  }
  state.statusDirty = true;
}

// Takes only Y or N in either case; other keys, Esc included, are read and ignored.
bool AskYesNo(std::string_view question) {
  EditorState& state = State();
  ClearStatus();
  std::string all(question);
  all += " (Y/N)? ";
  WriteStatusText(0, all, Attribute(attrHeader));
  const int x =
      static_cast<int>(all.size()) < state.width ? static_cast<int>(all.size()) : state.width - 1;
  platform::SetCursor(state.left + x + 1, state.top + 1);
  for (;;) {
    const uint8_t key = ReadRawKey(false);
    // Input that has ended answers every read with Esc: take that as No.
    if (platform::InputEnded()) {
      state.statusDirty = true;
      return false;
    }
    if (key == 'y' || key == 'Y') {
      state.statusDirty = true;
      return true;
    }
    if (key == 'n' || key == 'N') {
      state.statusDirty = true;
      return false;
    }
  }
}

// Scrolls the text rows but not the status row, up for positive lines and down for negative. The
// dirty flags must travel with the cells, or a row not yet redrawn would keep stale content at its
// new place.
void ScrollTextRows(int lines) {
  EditorState& state = State();
  const int x1 = state.left + 1, y1 = state.top + 2, x2 = state.left + state.width,
            y2 = state.top + state.height;
  platform::ScrollWindow(x1, y1, x2, y2, lines, Attribute(attrText));
  const int last = state.height - 1;
  if (lines > 0) {
    // Goes upward through the rows so that each flag is read before it is overwritten; the other
    // direction needs the reverse order. With last = 23 and lines = 2, row 1 takes the flag of row
    // 3, and rows 22 and 23 become dirty.
    for (int r = 1; r <= last; ++r) {
      const int from = r + lines;
      state.rowDirty[static_cast<std::size_t>(r)] =
          from <= last ? state.rowDirty[static_cast<std::size_t>(from)] : true;
    }
  } else if (lines < 0) {
    for (int r = last; r >= 1; --r) {
      const int from = r + lines;
      state.rowDirty[static_cast<std::size_t>(r)] =
          from >= 1 ? state.rowDirty[static_cast<std::size_t>(from)] : true;
    }
  }
}

// Makes the line at start the current one. The start must be the first byte of a line, and delta
// its distance in lines from the current line, or LONG_MIN when unknown. Edits in the LineBuffer
// must be stored beforehand, as GoToOffset does, because ReadLine loads the new line at the end.
void GoToLine(uint32_t start, long delta) {
  EditorState& state = State();
  const int height = state.height;
  const int oldRow = state.cursorRow;
  // The window row the line comes to: counted from the first shown line (only as far as the
  // window and a few rows above it reach), or moved by delta rows from the cursor's row.
  long row;
  if (delta == LONG_MIN) {
    const uint32_t first = state.pos[posFirstShown];
    if (start >= first) {
      long count = 0;
      uint32_t p = first;
      // Counting may stop early because the exact distance no longer matters: at height + 1 lines
      // the row is height + 2, which already selects the far-down case. Going up, a count of 4
      // gives row -3, the far-up case.
      while (p < start && count <= height) {
        p = NextLineStart(p);
        ++count;
      }
      row = 1 + count;
    } else {
      long count = 0;
      uint32_t p = first;
      while (p > start && count <= 3) {
        p = PreviousLineStart(p);
        ++count;
      }
      row = 1 - count;
    }
    // A known line number is carried over by the line feeds between the two lines, so that
    // going from match to match costs the distance between them, not a count from the top.
    const uint32_t from = state.pos[posLineStart];
    // This has to happen before posLineStart is overwritten below, since the old line start is one
    // end of the counted range.
    if (state.lineNumberKnown && start > from) state.lineNumber += CountLineFeeds(from, start);
    if (state.lineNumberKnown && start < from) state.lineNumber -= CountLineFeeds(start, from);
  } else {
    row = oldRow + delta;
    if (state.lineNumberKnown)
      state.lineNumber = static_cast<uint32_t>(static_cast<long>(state.lineNumber) + delta);
  }
  state.pos[posLineStart] = static_cast<uint16_t>(start);
  // Inside the window the cursor just moves; one or two rows beyond an edge scroll the window;
  // further away the line comes to the top (going up) or the bottom row (going down).
  int shift = 0;  // rows the old content moved up
  if (row >= 1 && row <= height - 2) {
    state.cursorRow = static_cast<int>(row);
  } else if (row == 0 || row == -1) {
    // The content moves down by one row even when the line is two above the top, so for row -1 the
    // scrolled rows are off by one and all are marked.
    ScrollTextRows(-1);
    shift = -1;
    state.pos[posFirstShown] = static_cast<uint16_t>(start);
    if (row == -1) MarkAllRows();
    state.cursorRow = 1;
  } else if (row == height - 1 || row == height) {
    // With height 25 the lowest cursor row is 23: row 24 gives k = 1 and row 25 gives k = 2.
    // Scrolling by k and moving the first shown line on by k lines brings the target to row 23.
    const int k = static_cast<int>(row) - (height - 2);
    ScrollTextRows(k);
    shift = k;
    uint32_t first = state.pos[posFirstShown];
    for (int i = 0; i < k; ++i) first = NextLineStart(first);
    state.pos[posFirstShown] = static_cast<uint16_t>(first);
    state.cursorRow = height - 2;
  } else if (row < -1) {
    state.pos[posFirstShown] = static_cast<uint16_t>(start);
    state.cursorRow = 1;
    MarkAllRows();
  } else {
    uint32_t first = start;
    // Going back height - 3 lines puts start on row height - 2: with height 25, 22 lines above it
    // fill rows 1 to 22 and it lands on row 23.
    for (int i = 0; i < height - 3 && first > 0; ++i) first = PreviousLineStart(first);
    state.pos[posFirstShown] = static_cast<uint16_t>(first);
    state.cursorRow = height - 2;
    MarkAllRows();
  }
  // The row being left changes from the LineBuffer to the text as its source, and the new row the
  // other way, so both are redrawn. After a scroll the old line is found at oldRow - shift.
  MarkRow(oldRow - shift);
  MarkRow(state.cursorRow);
  ReadLine();
}

// Moves the cursor to a text offset, limiting it to the last byte of the text. If the current line
// cannot be stored, nothing moves.
void GoToOffset(uint32_t offset) {
  EditorState& state = State();
  if (!StoreLine()) return;
  const uint32_t last = state.control->textLength > 0 ? state.control->textLength - 1u : 0u;
  if (offset > last) offset = last;
  const uint32_t start = LineStartOf(offset);
  GoToLine(start, LONG_MIN);
  // The line start is read again because loading the line may have changed it. An offset within
  // the line end is held at storedLength: with 5 stored bytes, offset 6 in the line puts the
  // cursor right after the fifth.
  uint32_t inLine = offset - state.pos[posLineStart];
  if (inLine > state.storedLength) inLine = state.storedLength;
  state.column = OffsetColumn(state.pos[posLineStart] + inLine);
  FixHorizontal();
}

// Keeps the cursor in window columns 0 to width - 2. With width 80 and hOffset 0, column 80 would
// be at 79, so hOffset becomes 79 - 78 = 1. All rows share the offset, hence the full redraw.
void FixHorizontal() {
  EditorState& state = State();
  const int screenColumn = state.column - 1 - state.hOffset;
  if (screenColumn < 0) {
    state.hOffset = state.column - 1;
    MarkAllRows();
  } else if (screenColumn >= state.width - 1) {
    state.hOffset = state.column - 1 - (state.width - 2);
    MarkAllRows();
  }
}

void Beep() {
  platform::Beep(800, 60);
}

namespace {

// The window's cells in video memory, row after row.
std::string WindowCells() {
  const EditorState& state = State();
  std::string cells;
  const int width = state.left + state.width <= platform::screenColumns
                        ? state.width
                        : platform::screenColumns - state.left;
  if (width <= 0) return cells;
  cells.reserve(static_cast<std::size_t>(width * state.height * 2));
  for (int row = 0; row < state.height && state.top + row < platform::screenRows; ++row) {
    const uint8_t* at =
        platform::VideoMemory() + ((state.top + row) * platform::screenColumns + state.left) * 2;
    cells.append(reinterpret_cast<const char*>(at), static_cast<std::size_t>(width) * 2);
  }
  return cells;
}

// The text bytes of the lines the window shows (outside an edit run the text is contiguous).
std::string_view ShownText() {
  const EditorState& state = State();
  const EditorControl& control = *state.control;
  uint32_t end = state.pos[posFirstShown];
  // Steps over one line for each of the height - 1 text rows; a last line without a line feed ends
  // at the end of the text.
  for (int row = 1; row < state.height && end < control.textLength; ++row) {
    const void* lf = std::memchr(control.textStart + end, '\n', control.textLength - end);
    end = lf ? static_cast<uint32_t>(static_cast<const uint8_t*>(lf) - control.textStart) + 1u
             : control.textLength;
  }
  const uint32_t from = state.pos[posFirstShown] < end ? state.pos[posFirstShown] : end;
  return {reinterpret_cast<const char*>(control.textStart) + from, end - from};
}

}  // namespace

// Takes a snapshot of everything WindowStillShown compares: place and size, scroll position,
// block, flags, colours, file name, the cells on screen and the text behind them.
void RememberShownWindow() {
  EditorState& state = State();
  const EditorControl& control = *state.control;
  EditorState::ShownWindow& shown = state.shown;
  shown.valid = true;
  shown.left = state.left;
  shown.top = state.top;
  shown.width = state.width;
  shown.height = state.height;
  shown.hOffset = state.hOffset;
  shown.firstShown = state.pos[posFirstShown];
  shown.lineStart = state.pos[posLineStart];
  // Zero stands for an unknown number, as real line numbers start at 1.
  shown.lineNumber = state.lineNumberKnown ? state.lineNumber : 0;
  shown.textLength = control.textLength;
  shown.blockBegin = control.blockBegin;
  shown.blockEnd = control.blockEnd;
  shown.stateFlags = control.stateFlags;
  for (int i = 0; i < 4; ++i) shown.attributes[static_cast<std::size_t>(i)] = Attribute(i);
  shown.fileName = control.fileName ? control.fileName : "";
  shown.cells = WindowCells();
  shown.text = ShownText();
}

// True only if a redraw would change nothing. The cells are compared as well as the state, so
// output that something else wrote over the window is noticed. On success it may also restore the
// line number, saving a count from the top.
bool WindowStillShown() {
  EditorState& state = State();
  const EditorControl& control = *state.control;
  const EditorState::ShownWindow& shown = state.shown;
  if (!shown.valid || shown.left != state.left || shown.top != state.top ||
      shown.width != state.width || shown.height != state.height ||
      shown.hOffset != state.hOffset || shown.firstShown != state.pos[posFirstShown] ||
      shown.textLength != control.textLength || shown.blockBegin != control.blockBegin ||
      shown.blockEnd != control.blockEnd || shown.stateFlags != control.stateFlags ||
      shown.fileName != (control.fileName ? control.fileName : "")) {
    return false;
  }
  for (int i = 0; i < 4; ++i) {
    if (shown.attributes[static_cast<std::size_t>(i)] != Attribute(i)) return false;
  }
  if (shown.text != ShownText() || shown.cells != WindowCells()) return false;
  // The text is as it was: the line number of the same line is still known.
  if (shown.lineNumber != 0 && shown.lineStart == state.pos[posLineStart]) {
    state.lineNumber = shown.lineNumber;
    state.lineNumberKnown = true;
  }
  return true;
}

// Makes the next WindowStillShown answer false whatever the snapshot holds.
void ForgetShownWindow() {
  State().shown.valid = false;
  State().literalCrs.clear();  // the CRs before LFs of a new text are line ends
}

}  // namespace editor
