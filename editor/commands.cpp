// The editor's commands by number: cursor movement, scrolling, pages, markers, previous
// position, modes, new lines, tabs, the delete commands, restore line, blocks and literal keys.
#include <climits>
#include <string>

#include "editor/component.h"
#include "platform/platform.h"

namespace editor {
namespace {

std::size_t Index(int column) {
  return static_cast<std::size_t>(column);
}

void SetModified() {
  Control().changeFlags |= changeModified;
}
bool OnFirstLine() {
  return State().pos[posLineStart] == 0;
}
bool OnLastLine() {
  return IsLastLine(State().pos[posLineStart]);
}

bool Delim(int column) {
  const EditorState& state = State();
  if (column < 1 || column > lineColumns) return true;
  return state.cover[Index(column)] || IsDelimiter(state.line[Index(column)]);
}

// Bytes of the line end behind the current (stored) line: 2 for CR LF, 1 for a lone LF.
uint32_t LineEndBytes() {
  const EditorState& state = State();
  return At(state.pos[posLineStart] + state.storedLength) == '\r' ? 2u : 1u;
}

// Removes count positions at column, the rest moving left and blanks coming in at the end.
void RemovePositions(int column, int count) {
  EditorState& state = State();
  for (int c = column; c <= lineColumns; ++c) {
    const int from = c + count;
    state.line[Index(c)] = from <= lineColumns ? state.line[Index(from)] : ' ';
    state.cover[Index(c)] = from <= lineColumns ? state.cover[Index(from)] : false;
  }
}

// Removes the byte at column: a TAB goes with its cover.
void RemoveByteAt(int column) {
  const EditorState& state = State();
  int count = 1;
  while (column + count <= lineColumns && state.cover[Index(column + count)]) ++count;
  RemovePositions(column, count);
}

void InsertPosition(int column, uint8_t b) {
  EditorState& state = State();
  for (int c = lineColumns; c > column; --c) {
    state.line[Index(c)] = state.line[Index(c - 1)];
    state.cover[Index(c)] = state.cover[Index(c - 1)];
  }
  state.line[Index(column)] = b;
  state.cover[Index(column)] = false;
}

// Ends a change of the LineBuffer: lays the tabs out again and checks the room left. False
// (line as before) when the line would not fit.
bool FinishLineEdit() {
  EditorState& state = State();
  if (!Reexpand()) {
    RestoreLineImage();
    Beep();
    return false;
  }
  if (LineGrewTooFar()) return false;
  MarkRow(state.cursorRow);
  return true;
}

void MarkRowsFrom(int row) {
  for (int r = row; r < State().height; ++r) MarkRow(r);
}

void RefreshBlockColumns() {
  EditorState& state = State();
  const uint32_t start = state.pos[posLineStart];
  const uint32_t end = start + state.storedLength;
  state.blockBeginColumn = 0;
  state.blockEndColumn = 0;
  const uint16_t blockBegin = state.pos[posBlockBegin], blockEnd = state.pos[posBlockEnd];
  if (blockBegin >= start && blockBegin <= end) state.blockBeginColumn = OffsetColumn(blockBegin);
  if (blockEnd >= start && blockEnd <= end) state.blockEndColumn = OffsetColumn(blockEnd);
}

void LineUp() {
  if (OnFirstLine() || !StoreLine()) return;
  GoToLine(PreviousLineStart(State().pos[posLineStart]), -1);
}

void LineDown() {
  if (OnLastLine() || !StoreLine()) return;
  GoToLine(NextLineStart(State().pos[posLineStart]), 1);
}

void WordLeft() {
  EditorState& state = State();
  int p = state.column - 1;
  while (p >= 1 && Delim(p)) --p;
  if (p < 1) {
    if (OnFirstLine()) return;
    LineUp();
    state.column = LineEndColumn();
    return;
  }
  while (p >= 1 && !Delim(p)) --p;
  state.column = p + 1;
}

void WordRight() {
  EditorState& state = State();
  const int end = LineEndColumn();
  if (state.column >= end) {
    if (OnLastLine()) return;
    LineDown();
    int p = 1;
    const int nextEnd = LineEndColumn();
    while (p < nextEnd && Delim(p)) ++p;
    state.column = p;
    return;
  }
  int p = state.column;
  while (p <= lineColumns && !Delim(p)) ++p;
  while (p <= lineColumns && Delim(p)) ++p;
  state.column = p >= end ? end : p;
  if (state.column > lineColumns) state.column = lineColumns;
}

// The column the smart tab goes to: word right on the line above from the cursor's column,
// with only blank and tab cover as delimiters; 0 when that line has no further word there.
int SmartTabColumn() {
  const EditorState& state = State();
  const uint32_t above = PreviousLineStart(state.pos[posLineStart]);
  const uint32_t end = LineContentEnd(above);
  uint8_t bytes[1024];
  uint32_t n = 0;
  for (uint32_t p = above; p < end && n < sizeof bytes; ++p) bytes[n++] = At(p);
  std::array<uint8_t, lineColumns + 2> line;
  std::array<bool, lineColumns + 2> cover;
  int width = 0;
  ExpandLine(bytes, n, line, cover, width);
  int last = width < lineColumns ? width : lineColumns;
  while (last >= 1 && line[Index(last)] == ' ' && !cover[Index(last)]) --last;
  const int lineEnd = last + 1;
  if (state.column >= lineEnd) return 0;
  auto blank = [&](int c) { return cover[Index(c)] || line[Index(c)] == ' '; };
  int p = state.column;
  while (p <= lineColumns && !blank(p)) ++p;
  while (p <= lineColumns && blank(p)) ++p;
  return p >= lineEnd ? lineEnd : p;
}

void SmartTab() {
  EditorState& state = State();
  if (OnFirstLine()) return;
  const int target = SmartTabColumn();
  if (target == 0) return;
  if ((Control().stateFlags & stateInsert) && target > state.column) {
    SaveLineImage();
    for (int c = state.column; c < target; ++c) InsertPosition(state.column, ' ');
    if (!FinishLineEdit()) return;
  }
  state.column = target > lineColumns - 1 ? lineColumns - 1 : target;
}

// Splits the current line at the cursor (at its end when the cursor is beyond it). Returns the
// offset of the second part, or UINT32_MAX when abandoned.
uint32_t SplitLine() {
  EditorState& state = State();
  int at = state.column;
  const int end = LineEndColumn();
  if (at > end) at = end;
  const uint32_t before = BytesBeforeColumn(at);
  if (!StoreLine()) return UINT32_MAX;
  const uint32_t splitAt =
      state.pos[posLineStart] + (before < state.storedLength ? before : state.storedLength);
  // The new line end is the one the line had (the last line: that of the line above).
  const uint32_t endLength =
      SplitLineEndLength(state.pos[posLineStart], state.pos[posLineStart] + state.storedLength);
  if (!InsertBytes(splitAt, LineEndBytesOf(endLength), endLength, true)) {
    ReadLine();
    return UINT32_MAX;
  }
  return splitAt + endLength;
}

void NewLine() {
  EditorState& state = State();
  if (!(Control().stateFlags & stateInsert)) {
    if (!OnLastLine()) LineDown();
    state.column = 1;
    return;
  }
  SetModified();
  const uint32_t second = SplitLine();
  if (second == UINT32_MAX) return;
  // Counted, not one line down: a line feed typed into the line before the cursor has made a
  // line of its own in between.
  GoToLine(second, LONG_MIN);
  state.column = 1;
  state.hOffset = 0;
  MarkAllRows();
  if ((Control().stateFlags & stateAutoIndent) && !OnFirstLine()) {
    const uint32_t above = PreviousLineStart(state.pos[posLineStart]);
    if (above < LogicalLength() && At(above) == ' ') SmartTab();
  }
}

void InsertLineBreak() {
  EditorState& state = State();
  SetModified();
  const uint32_t second = SplitLine();
  if (second == UINT32_MAX) return;
  ReadLine();
  MarkRowsFrom(state.cursorRow);
}

void DeleteCharacter() {
  EditorState& state = State();
  SetModified();
  SaveLineImage();
  RemoveByteAt(state.column);
  FinishLineEdit();
}

void JoinNextLine(int keepBlanksTo) {
  EditorState& state = State();
  if (OnLastLine()) return;
  if (!StoreLine(keepBlanksTo)) return;
  DeleteBytes(state.pos[posLineStart] + state.storedLength, LineEndBytes());
  ReadLine();
  MarkRowsFrom(state.cursorRow);
}

void DeleteWord() {
  EditorState& state = State();
  SetModified();
  const int column = state.column;
  if (column >= LineEndColumn()) {
    JoinNextLine(column - 1);
    return;
  }
  SaveLineImage();
  const uint8_t atCursor = state.line[Index(column)];
  int count = 0;
  if (atCursor == ' ') {
    while (column + count <= lineColumns && state.line[Index(column + count)] == ' ' &&
           !state.cover[Index(column + count)]) {
      ++count;
    }
    RemovePositions(column, count);
  } else if (IsDelimiter(atCursor)) {
    RemoveByteAt(column);
  } else {
    while (column + count <= lineColumns && !Delim(column + count)) ++count;
    RemovePositions(column, count);
  }
  FinishLineEdit();
}

void DeleteCharacterLeft() {
  EditorState& state = State();
  SetModified();
  if (state.column == 1) {
    if (OnFirstLine()) return;
    LineUp();
    state.column = LineEndColumn();
    if (state.column > lineColumns) state.column = lineColumns;
    JoinNextLine(state.column - 1);
    return;
  }
  SaveLineImage();
  int p = state.column - 1;
  while (p > 1 && state.cover[Index(p)]) --p;
  RemoveByteAt(p);
  state.column = p;
  FinishLineEdit();
}

void DeleteToEndOfLine() {
  EditorState& state = State();
  SetModified();
  SaveLineImage();
  for (int c = state.column; c <= lineColumns; ++c) {
    state.line[Index(c)] = ' ';
    state.cover[Index(c)] = false;
  }
  FinishLineEdit();
}

void DeleteLine() {
  EditorState& state = State();
  SetModified();
  state.column = 1;
  state.line.fill(' ');
  state.cover.fill(false);
  if (!StoreLine()) return;
  if (OnLastLine()) {
    ReadLine();
    MarkRow(state.cursorRow);
    return;
  }
  DeleteBytes(state.pos[posLineStart], LineEndBytes());
  ReadLine();
  // The rows below move up one: a scroll of the window's lower part, then the new bottom row.
  const int last = state.height - 1;
  if (state.cursorRow < last) {
    platform::ScrollWindow(state.left + 1, state.top + state.cursorRow + 1,
                           state.left + state.width, state.top + last + 1, 1, Attribute(attrText));
    for (int r = state.cursorRow; r < last; ++r) {
      state.rowDirty[Index(r)] = state.rowDirty[Index(r + 1)];
    }
  }
  MarkRow(last);
  MarkRow(state.cursorRow);
}

// ^W: the text moves down one row under the window. The current line stays in view: when it
// would leave the window at the bottom, the line above it becomes current.
void ScrollUpCommand() {
  EditorState& state = State();
  if (state.pos[posFirstShown] == 0) return;
  state.pos[posFirstShown] = static_cast<uint16_t>(PreviousLineStart(state.pos[posFirstShown]));
  ScrollTextRows(-1);
  ++state.cursorRow;
  if (state.cursorRow > state.height - 2) {
    if (!StoreLine()) return;
    state.pos[posLineStart] = static_cast<uint16_t>(PreviousLineStart(state.pos[posLineStart]));
    if (state.lineNumberKnown) --state.lineNumber;
    state.cursorRow = state.height - 2;
    ReadLine();
    MarkRow(state.cursorRow + 1);
  }
  MarkRow(state.cursorRow);
}

// ^Z: the text moves up one row, unless the window already shows the end of the text;
// when the current line would leave the window at the top, the line below it becomes current.
void ScrollDownCommand() {
  EditorState& state = State();
  uint32_t p = state.pos[posFirstShown];
  for (int i = 0; i < state.height - 2; ++i) p = NextLineStart(p);
  if (p >= LogicalLength()) return;
  state.pos[posFirstShown] = static_cast<uint16_t>(NextLineStart(state.pos[posFirstShown]));
  ScrollTextRows(1);
  --state.cursorRow;
  if (state.cursorRow < 1) {
    if (!StoreLine()) return;
    state.pos[posLineStart] = static_cast<uint16_t>(NextLineStart(state.pos[posLineStart]));
    if (state.lineNumberKnown) ++state.lineNumber;
    state.cursorRow = 1;
    ReadLine();
    MarkRow(0 + 1);
  }
  MarkRow(state.cursorRow);
}

// ^R and ^C: the first shown line and the current line both move a window's height of lines,
// each stopping at the text's first or last line, so that the cursor keeps its row.
void Page(bool down) {
  EditorState& state = State();
  if (!StoreLine()) return;
  const int rows = state.height - 2;
  uint32_t first = state.pos[posFirstShown], current = state.pos[posLineStart];
  long moved = 0;
  for (int i = 0; i < rows; ++i) {
    if (down) {
      if (!IsLastLine(first)) first = NextLineStart(first);
      if (!IsLastLine(current)) {
        current = NextLineStart(current);
        ++moved;
      }
    } else {
      if (first > 0) first = PreviousLineStart(first);
      if (current > 0) {
        current = PreviousLineStart(current);
        --moved;
      }
    }
  }
  if (first > current) first = current;
  int row = 1;
  for (uint32_t p = first; p < current && row < state.height; p = NextLineStart(p)) ++row;
  state.pos[posFirstShown] = static_cast<uint16_t>(first);
  state.pos[posLineStart] = static_cast<uint16_t>(current);
  if (state.lineNumberKnown)
    state.lineNumber = static_cast<uint32_t>(static_cast<long>(state.lineNumber) + moved);
  state.cursorRow = row;
  if (state.cursorRow > state.height - 2) {
    state.cursorRow = 1;
    state.pos[posFirstShown] = static_cast<uint16_t>(current);
  }
  MarkAllRows();
  ReadLine();
}

void TopOfWindow() {
  EditorState& state = State();
  if (!StoreLine()) return;
  GoToLine(state.pos[posFirstShown], -(state.cursorRow - 1));
}

void BottomOfWindow() {
  EditorState& state = State();
  if (!StoreLine()) return;
  uint32_t p = state.pos[posFirstShown];
  long rows = 0;
  for (int i = 0; i < state.height - 3 && !IsLastLine(p); ++i) {
    p = NextLineStart(p);
    ++rows;
  }
  GoToLine(p, rows + 1 - state.cursorRow);
}

// Goes to a position of the position table. The current line is stored back first, since what
// was typed into it moves the positions behind it.
void GoToPosition(Pos which) {
  if (!StoreLine()) return;
  GoToOffset(State().pos[Index(which)]);
}

// The end of text as it stands once the current line is stored back.
void EndOfText() {
  if (!StoreLine()) return;
  GoToOffset(Control().textLength - 1u);
}

void MarkBlockBoundary(bool begin) {
  EditorState& state = State();
  if (!SyncLine()) return;
  state.pos[begin ? posBlockBegin : posBlockEnd] = static_cast<uint16_t>(CursorOffset());
  Control().stateFlags |= stateBlockShown;
  RefreshBlockColumns();
  MarkAllRows();
}

void MarkWord() {
  EditorState& state = State();
  WordRight();
  WordLeft();
  if (state.abandon) return;
  const int start = state.column;
  int end = start;
  while (end <= lineColumns && !Delim(end)) ++end;
  if (!SyncLine()) return;
  state.pos[posBlockEnd] = static_cast<uint16_t>(ColumnOffset(end));
  state.pos[posBlockBegin] = static_cast<uint16_t>(ColumnOffset(start));
  Control().stateFlags |= stateBlockShown;
  RefreshBlockColumns();
  MarkAllRows();
}

void SetMarker(int n) {
  EditorState& state = State();
  if (!SyncLine()) return;
  state.pos[Index(posMarker0 + n)] = static_cast<uint16_t>(CursorOffset());
}

// The cursor's text position after the line has been filled with blanks up to the cursor.
bool FillToCursor(uint32_t& place) {
  EditorState& state = State();
  if (!StoreLine(state.column - 1)) return false;
  const uint32_t before = BytesBeforeColumn(state.column);
  place = state.pos[posLineStart] + (before < state.storedLength ? before : state.storedLength);
  return true;
}

// Copy (and with move, move) the block to the cursor.
void CopyBlock(bool move) {
  EditorState& state = State();
  if (!SyncLine() || !BlockUsable()) return;
  uint32_t blockBegin = state.pos[posBlockBegin], blockEnd = state.pos[posBlockEnd];
  const uint32_t cursor = CursorOffset();
  if (cursor > blockBegin && cursor < blockEnd) return;
  SetModified();
  uint32_t place = 0;
  if (!FillToCursor(place)) {
    ReadLine();
    return;
  }
  // Blanks filled in before the block have moved it.
  blockBegin = state.pos[posBlockBegin];
  blockEnd = state.pos[posBlockEnd];
  if (place > blockBegin && place < blockEnd) {
    // The cursor stood past the end of the line the block begins at: the blanks filled in up
    // to it joined the block, so the place is inside it. Take the blanks out again.
    DeleteBytes(cursor, place - cursor);
    ReadLine();
    MarkRow(state.cursorRow);
    return;
  }
  const uint32_t n = blockEnd - blockBegin;
  std::string bytes(n, '\0');
  for (uint32_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(At(blockBegin + i));
  if (!InsertBytes(place, reinterpret_cast<const uint8_t*>(bytes.data()), n, false)) {
    ReadLine();
    return;
  }
  uint32_t newBegin = place;
  if (move) {
    const uint32_t oldStart = place <= blockBegin ? blockBegin + n : blockBegin;
    // A first shown line inside the old block moves to its end first, once the copy is in (a
    // copy that does not fit leaves the window as it was).
    const uint32_t first = state.pos[posFirstShown];
    if (first > oldStart && first < oldStart + n)
      state.pos[posFirstShown] = static_cast<uint16_t>(oldStart + n);
    DeleteBytes(oldStart, n);
    if (place > blockBegin) newBegin = place - n;
  }
  state.pos[posBlockBegin] = static_cast<uint16_t>(newBegin);
  state.pos[posBlockEnd] = static_cast<uint16_t>(newBegin + n);
  state.lineNumberKnown = false;
  MarkAllRows();
  if (move) {
    state.pos[posLineStart] = static_cast<uint16_t>(LineStartOf(state.pos[posLineStart]));
    GoToOffset(newBegin);
  } else {
    ReadLine();
  }
}

void DeleteBlock() {
  EditorState& state = State();
  if (!(Control().stateFlags & stateBlockShown)) return;
  SetModified();
  if (!StoreLine()) return;
  const int column = state.column;
  GoToLine(LineStartOf(state.pos[posBlockBegin]), LONG_MIN);
  state.column = column;
  if (state.pos[posBlockBegin] > state.pos[posBlockEnd]) return;
  // Storing the line back may drop its trailing blanks and move the block: its ends are taken
  // after that.
  if (!StoreLine()) return;
  const uint32_t blockBegin = state.pos[posBlockBegin], blockEnd = state.pos[posBlockEnd];
  const uint32_t lineStart = state.pos[posLineStart];
  for (int i : {posPrevious0, posPrevious1}) {
    uint16_t& remembered = state.pos[Index(i)];
    if (remembered >= blockBegin && remembered < blockEnd)
      remembered = static_cast<uint16_t>(lineStart);
  }
  DeleteBytes(blockBegin, blockEnd - blockBegin);
  state.pos[posBlockBegin] = static_cast<uint16_t>(lineStart);
  state.pos[posBlockEnd] = static_cast<uint16_t>(lineStart);
  state.lineNumberKnown = false;
  ReadLine();
  MarkAllRows();
}

void InsertLiterally() {
  EditorState& state = State();
  state.sequence[0] = 16;
  state.sequenceLength = 1;
  if (!KeyAvailable()) ShowSequence();
  const uint8_t key = ReadRawKey(true);
  if (state.sequenceShown) state.statusDirty = true;
  if (key == ' ') return;
  CharacterInput(key);
}

void PreviousPosition() {
  EditorState& state = State();
  if (!StoreLine()) return;
  const int column = state.previousColumn[1];
  GoToLine(LineStartOf(state.pos[posPrevious1]), LONG_MIN);
  state.column = column;
}

void ToggleState(uint16_t bit) {
  Control().stateFlags ^= bit;
  State().statusDirty = true;
}

}  // namespace

bool BlockUsable() {
  const EditorState& state = State();
  return (Control().stateFlags & stateBlockShown) &&
         state.pos[posBlockBegin] < state.pos[posBlockEnd];
}

void PushPrevious() {
  EditorState& state = State();
  state.pos[posPrevious1] = state.pos[posPrevious0];
  state.previousColumn[1] = state.previousColumn[0];
  state.pos[posPrevious0] = state.pos[posLineStart];
  state.previousColumn[0] = static_cast<uint16_t>(state.column);
}

void CharacterInput(uint8_t ch) {
  EditorState& state = State();
  SetModified();
  // A line keeps maxLineWidth positions: a character at the column after them does not fit.
  if (state.column >= 249) {
    Beep();
    return;
  }
  if (ch == 0) return;  // the first byte of an extended key: dropped like a tab cover
  SaveLineImage();
  if (Control().stateFlags & stateInsert) {
    InsertPosition(state.column, ch);
  } else {
    state.line[Index(state.column)] = ch;
    state.cover[Index(state.column)] = false;
  }
  if (!FinishLineEdit()) return;
  ++state.column;
}

namespace {

// The commands that are a step of their own, or another command's function with a setting.

void CharacterLeft() {
  EditorState& state = State();
  if (state.column > 1) {
    --state.column;
    while (state.column > 1 && state.cover[Index(state.column)]) --state.column;
  }
}

void CharacterRight() {
  EditorState& state = State();
  if (state.column < 249) ++state.column;
}

void PageUp() {
  Page(false);
}
void PageDown() {
  Page(true);
}

void StartOfLine() {
  State().column = 1;
}

void EndOfLine() {
  const int end = LineEndColumn();
  State().column = end > lineColumns ? lineColumns : end;
}

void StartOfText() {
  if (!StoreLine()) return;
  GoToLine(0, LONG_MIN);
  State().column = 1;
}

// The spare numbers do nothing.
void NoCommand() {}

void GoToBlockBegin() {
  GoToPosition(posBlockBegin);
}
void GoToBlockEnd() {
  GoToPosition(posBlockEnd);
}

template <int marker>
void GoToMarker() {
  GoToPosition(static_cast<Pos>(posMarker0 + marker));
}

void InsertModeOnOff() {
  ToggleState(stateInsert);
}

void MarkBlockBegin() {
  MarkBlockBoundary(true);
}
void MarkBlockEnd() {
  MarkBlockBoundary(false);
}

void ShowHideBlock() {
  Control().stateFlags ^= stateBlockShown;
  MarkAllRows();
}

template <int marker>
void SetMarkerCommand() {
  SetMarker(marker);
}

void CopyBlockCommand() {
  CopyBlock(false);
}
void MoveBlock() {
  CopyBlock(true);
}

void EndEdit() {
  EditorState& state = State();
  state.endRun = true;
  state.exitCode = editorEndEntry;
}

void Tab() {
  SetModified();
  if (Control().stateFlags & stateTabMode) {
    CharacterInput('\t');
  } else {
    SmartTab();
  }
}

void AutoIndentOnOff() {
  ToggleState(stateAutoIndent);
}
void TabModeOnOff() {
  ToggleState(stateTabMode);
}

// The line as the text still has it: what was typed into it since it became current goes.
void RestoreLine() {
  SetModified();
  ReadLine();
  MarkRow(State().cursorRow);
}

void Find() {
  FindCommand(false);
}
void FindAndReplace() {
  FindCommand(true);
}

// Every command has one signature, so that a command number picks its function from a table.
using CommandFunction = void (*)();
struct CommandEntry {
  EditorCommand command;
  CommandFunction run;
};

constexpr std::array<CommandEntry, commandCount> commandTable = {{
    {EditorCommand::NewLine, NewLine},
    {EditorCommand::CharacterLeft, CharacterLeft},
    {EditorCommand::CharacterRight, CharacterRight},
    {EditorCommand::WordLeft, WordLeft},
    {EditorCommand::WordRight, WordRight},
    {EditorCommand::LineUp, LineUp},
    {EditorCommand::LineDown, LineDown},
    {EditorCommand::ScrollUp, ScrollUpCommand},
    {EditorCommand::ScrollDown, ScrollDownCommand},
    {EditorCommand::PageUp, PageUp},
    {EditorCommand::PageDown, PageDown},
    {EditorCommand::StartOfLine, StartOfLine},
    {EditorCommand::EndOfLine, EndOfLine},
    {EditorCommand::TopOfWindow, TopOfWindow},
    {EditorCommand::BottomOfWindow, BottomOfWindow},
    {EditorCommand::StartOfText, StartOfText},
    {EditorCommand::EndOfText, EndOfText},
    {EditorCommand::Spare17, NoCommand},
    {EditorCommand::Spare18, NoCommand},
    {EditorCommand::Spare19, NoCommand},
    {EditorCommand::Spare20, NoCommand},
    {EditorCommand::GoToBlockBegin, GoToBlockBegin},
    {EditorCommand::GoToBlockEnd, GoToBlockEnd},
    {EditorCommand::PreviousPosition, PreviousPosition},
    {EditorCommand::GoToMarker0, GoToMarker<0>},
    {EditorCommand::GoToMarker1, GoToMarker<1>},
    {EditorCommand::GoToMarker2, GoToMarker<2>},
    {EditorCommand::GoToMarker3, GoToMarker<3>},
    {EditorCommand::InsertMode, InsertModeOnOff},
    {EditorCommand::InsertLineBreak, InsertLineBreak},
    {EditorCommand::DeleteLine, DeleteLine},
    {EditorCommand::DeleteToEndOfLine, DeleteToEndOfLine},
    {EditorCommand::DeleteWord, DeleteWord},
    {EditorCommand::DeleteCharacter, DeleteCharacter},
    {EditorCommand::DeleteCharacterLeft, DeleteCharacterLeft},
    {EditorCommand::MarkBlockBegin, MarkBlockBegin},
    {EditorCommand::MarkBlockEnd, MarkBlockEnd},
    {EditorCommand::MarkWord, MarkWord},
    {EditorCommand::ShowHideBlock, ShowHideBlock},
    {EditorCommand::SetMarker0, SetMarkerCommand<0>},
    {EditorCommand::SetMarker1, SetMarkerCommand<1>},
    {EditorCommand::SetMarker2, SetMarkerCommand<2>},
    {EditorCommand::SetMarker3, SetMarkerCommand<3>},
    {EditorCommand::CopyBlock, CopyBlockCommand},
    {EditorCommand::MoveBlock, MoveBlock},
    {EditorCommand::DeleteBlock, DeleteBlock},
    {EditorCommand::ReadBlock, ReadBlockCommand},
    {EditorCommand::WriteBlock, WriteBlockCommand},
    {EditorCommand::Spare48, NoCommand},
    {EditorCommand::Print, PrintCommand},
    {EditorCommand::EndEdit, EndEdit},
    {EditorCommand::Tab, Tab},
    {EditorCommand::AutoIndentMode, AutoIndentOnOff},
    {EditorCommand::TabMode, TabModeOnOff},
    {EditorCommand::Spare54, NoCommand},
    {EditorCommand::Spare55, NoCommand},
    {EditorCommand::Spare56, NoCommand},
    {EditorCommand::Spare57, NoCommand},
    {EditorCommand::RestoreLine, RestoreLine},
    {EditorCommand::Find, Find},
    {EditorCommand::FindAndReplace, FindAndReplace},
    {EditorCommand::RepeatFind, RepeatFind},
    {EditorCommand::InsertLiterally, InsertLiterally},
}};

// Entry n of the table is command n, so that the table is indexed by the command.
constexpr bool IndexedByCommand() {
  for (std::size_t i = 0; i < commandTable.size(); ++i) {
    if (static_cast<std::size_t>(commandTable[i].command) != i || !commandTable[i].run)
      return false;
  }
  return true;
}
static_assert(IndexedByCommand());

}  // namespace

void RunCommand(int number) {
  // A key table changed in place may have entries past the last command: they do nothing.
  if (number < 0 || number >= commandCount) return;
  commandTable[static_cast<std::size_t>(number)].run();
}

}  // namespace editor
