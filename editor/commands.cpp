// The editor's commands by number: cursor movement, scrolling, pages, markers, previous
// position, modes, new lines, tabs, the delete commands, restore line, blocks and literal keys.
#include <climits>
#include <string>

#include "editor/component.h"
#include "platform/platform.h"

namespace editor {
namespace {

EditorState& S() {
  return State();
}
EditorControl& C() {
  return *State().control;
}
std::size_t Ix(int column) {
  return static_cast<std::size_t>(column);
}

void SetModified() {
  C().changeFlags |= changeModified;
}
bool OnFirstLine() {
  return S().pos[posLineStart] == 0;
}
bool OnLastLine() {
  return IsLastLine(S().pos[posLineStart]);
}

bool Delim(int column) {
  const EditorState& s = S();
  if (column < 1 || column > lineColumns) return true;
  return s.cover[Ix(column)] || IsDelimiter(s.line[Ix(column)]);
}

// Bytes of the line end behind the current (stored) line: 2 for CR LF, 1 for a lone LF.
uint32_t LineEndBytes() {
  const EditorState& s = S();
  return At(s.pos[posLineStart] + s.storedLength) == '\r' ? 2u : 1u;
}

// Removes count positions at column, the rest moving left and blanks coming in at the end.
void RemovePositions(int column, int count) {
  EditorState& s = S();
  for (int c = column; c <= lineColumns; ++c) {
    const int from = c + count;
    s.line[Ix(c)] = from <= lineColumns ? s.line[Ix(from)] : ' ';
    s.cover[Ix(c)] = from <= lineColumns ? s.cover[Ix(from)] : false;
  }
}

// Removes the byte at column: a TAB goes with its cover.
void RemoveByteAt(int column) {
  const EditorState& s = S();
  int count = 1;
  while (column + count <= lineColumns && s.cover[Ix(column + count)]) ++count;
  RemovePositions(column, count);
}

void InsertPosition(int column, uint8_t b) {
  EditorState& s = S();
  for (int c = lineColumns; c > column; --c) {
    s.line[Ix(c)] = s.line[Ix(c - 1)];
    s.cover[Ix(c)] = s.cover[Ix(c - 1)];
  }
  s.line[Ix(column)] = b;
  s.cover[Ix(column)] = false;
}

// Ends a change of the LineBuffer: lays the tabs out again and checks the room left. False
// (line as before) when the line would not fit.
bool FinishLineEdit() {
  EditorState& s = S();
  if (!Reexpand()) {
    RestoreLineImage();
    Beep();
    return false;
  }
  if (LineGrewTooFar()) return false;
  MarkRow(s.cursorRow);
  return true;
}

void MarkRowsFrom(int row) {
  for (int r = row; r < S().height; ++r) MarkRow(r);
}

void RefreshBlockColumns() {
  EditorState& s = S();
  const uint32_t start = s.pos[posLineStart];
  const uint32_t end = start + s.storedLength;
  s.blockBeginColumn = 0;
  s.blockEndColumn = 0;
  const uint16_t bb = s.pos[posBlockBegin], be = s.pos[posBlockEnd];
  if (bb >= start && bb <= end) s.blockBeginColumn = OffsetColumn(bb);
  if (be >= start && be <= end) s.blockEndColumn = OffsetColumn(be);
}

void LineUp() {
  if (OnFirstLine() || !StoreLine()) return;
  GoToLine(PreviousLineStart(S().pos[posLineStart]), -1);
}

void LineDown() {
  if (OnLastLine() || !StoreLine()) return;
  GoToLine(NextLineStart(S().pos[posLineStart]), 1);
}

void WordLeft() {
  EditorState& s = S();
  int p = s.column - 1;
  while (p >= 1 && Delim(p)) --p;
  if (p < 1) {
    if (OnFirstLine()) return;
    LineUp();
    s.column = LineEndColumn();
    return;
  }
  while (p >= 1 && !Delim(p)) --p;
  s.column = p + 1;
}

void WordRight() {
  EditorState& s = S();
  const int end = LineEndColumn();
  if (s.column >= end) {
    if (OnLastLine()) return;
    LineDown();
    int p = 1;
    const int nextEnd = LineEndColumn();
    while (p < nextEnd && Delim(p)) ++p;
    s.column = p;
    return;
  }
  int p = s.column;
  while (p <= lineColumns && !Delim(p)) ++p;
  while (p <= lineColumns && Delim(p)) ++p;
  s.column = p >= end ? end : p;
  if (s.column > lineColumns) s.column = lineColumns;
}

// The column the smart tab goes to: word right on the line above from the cursor's column,
// with only blank and tab cover as delimiters; 0 when that line has no further word there.
int SmartTabColumn() {
  const EditorState& s = S();
  const uint32_t above = PreviousLineStart(s.pos[posLineStart]);
  const uint32_t end = LineContentEnd(above);
  uint8_t bytes[1024];
  uint32_t n = 0;
  for (uint32_t p = above; p < end && n < sizeof bytes; ++p) bytes[n++] = At(p);
  std::array<uint8_t, lineColumns + 2> line;
  std::array<bool, lineColumns + 2> cover;
  int width = 0;
  ExpandLine(bytes, n, line, cover, width);
  int last = width < lineColumns ? width : lineColumns;
  while (last >= 1 && line[Ix(last)] == ' ' && !cover[Ix(last)]) --last;
  const int lineEnd = last + 1;
  if (s.column >= lineEnd) return 0;
  auto blank = [&](int c) { return cover[Ix(c)] || line[Ix(c)] == ' '; };
  int p = s.column;
  while (p <= lineColumns && !blank(p)) ++p;
  while (p <= lineColumns && blank(p)) ++p;
  return p >= lineEnd ? lineEnd : p;
}

void SmartTab() {
  EditorState& s = S();
  if (OnFirstLine()) return;
  const int target = SmartTabColumn();
  if (target == 0) return;
  if ((C().stateFlags & stateInsert) && target > s.column) {
    SaveLineImage();
    for (int c = s.column; c < target; ++c) InsertPosition(s.column, ' ');
    if (!FinishLineEdit()) return;
  }
  s.column = target > lineColumns - 1 ? lineColumns - 1 : target;
}

// Splits the current line at the cursor (at its end when the cursor is beyond it). Returns the
// offset of the second part, or UINT32_MAX when abandoned.
uint32_t SplitLine() {
  EditorState& s = S();
  int at = s.column;
  const int end = LineEndColumn();
  if (at > end) at = end;
  const uint32_t before = BytesBeforeColumn(at);
  if (!StoreLine()) return UINT32_MAX;
  const uint32_t q = s.pos[posLineStart] + (before < s.storedLength ? before : s.storedLength);
  // The new line end is the one the line had (the last line: that of the line above).
  const uint32_t endLength =
      SplitLineEndLength(s.pos[posLineStart], s.pos[posLineStart] + s.storedLength);
  if (!InsertBytes(q, LineEndBytesOf(endLength), endLength, true)) {
    ReadLine();
    return UINT32_MAX;
  }
  return q + endLength;
}

void NewLine() {
  EditorState& s = S();
  if (!(C().stateFlags & stateInsert)) {
    if (!OnLastLine()) LineDown();
    s.column = 1;
    return;
  }
  SetModified();
  const uint32_t second = SplitLine();
  if (second == UINT32_MAX) return;
  GoToLine(second, 1);
  s.column = 1;
  s.hOffset = 0;
  MarkAllRows();
  if ((C().stateFlags & stateAutoIndent) && !OnFirstLine()) {
    const uint32_t above = PreviousLineStart(s.pos[posLineStart]);
    if (above < LogicalLength() && At(above) == ' ') SmartTab();
  }
}

void InsertLineBreak() {
  EditorState& s = S();
  SetModified();
  const uint32_t second = SplitLine();
  if (second == UINT32_MAX) return;
  ReadLine();
  MarkRowsFrom(s.cursorRow);
}

void DeleteCharacter() {
  EditorState& s = S();
  SetModified();
  SaveLineImage();
  RemoveByteAt(s.column);
  FinishLineEdit();
}

void JoinNextLine(int keepBlanksTo) {
  EditorState& s = S();
  if (OnLastLine()) return;
  if (!StoreLine(keepBlanksTo)) return;
  DeleteBytes(s.pos[posLineStart] + s.storedLength, LineEndBytes());
  ReadLine();
  MarkRowsFrom(s.cursorRow);
}

void DeleteWord() {
  EditorState& s = S();
  SetModified();
  const int c = s.column;
  if (c >= LineEndColumn()) {
    JoinNextLine(c - 1);
    return;
  }
  SaveLineImage();
  const uint8_t b = s.line[Ix(c)];
  int count = 0;
  if (b == ' ') {
    while (c + count <= lineColumns && s.line[Ix(c + count)] == ' ' && !s.cover[Ix(c + count)]) {
      ++count;
    }
    RemovePositions(c, count);
  } else if (IsDelimiter(b)) {
    RemoveByteAt(c);
  } else {
    while (c + count <= lineColumns && !Delim(c + count)) ++count;
    RemovePositions(c, count);
  }
  FinishLineEdit();
}

void DeleteCharacterLeft() {
  EditorState& s = S();
  SetModified();
  if (s.column == 1) {
    if (OnFirstLine()) return;
    LineUp();
    s.column = LineEndColumn();
    if (s.column > lineColumns) s.column = lineColumns;
    JoinNextLine(s.column - 1);
    return;
  }
  SaveLineImage();
  int p = s.column - 1;
  while (p > 1 && s.cover[Ix(p)]) --p;
  RemoveByteAt(p);
  s.column = p;
  FinishLineEdit();
}

void DeleteToEndOfLine() {
  EditorState& s = S();
  SetModified();
  SaveLineImage();
  for (int c = s.column; c <= lineColumns; ++c) {
    s.line[Ix(c)] = ' ';
    s.cover[Ix(c)] = false;
  }
  FinishLineEdit();
}

void DeleteLine() {
  EditorState& s = S();
  SetModified();
  s.column = 1;
  s.line.fill(' ');
  s.cover.fill(false);
  if (!StoreLine()) return;
  if (OnLastLine()) {
    ReadLine();
    MarkRow(s.cursorRow);
    return;
  }
  DeleteBytes(s.pos[posLineStart], LineEndBytes());
  ReadLine();
  // The rows below move up one: a scroll of the window's lower part, then the new bottom row.
  const int last = s.height - 1;
  if (s.cursorRow < last) {
    platform::ScrollWindow(s.left + 1, s.top + s.cursorRow + 1, s.left + s.width, s.top + last + 1,
                           1, Attribute(attrText));
    for (int r = s.cursorRow; r < last; ++r) {
      s.rowDirty[Ix(r)] = s.rowDirty[Ix(r + 1)];
    }
  }
  MarkRow(last);
  MarkRow(s.cursorRow);
}

void ScrollUpCommand() {
  EditorState& s = S();
  if (s.pos[posFirstShown] == 0) return;
  s.pos[posFirstShown] = static_cast<uint16_t>(PreviousLineStart(s.pos[posFirstShown]));
  ScrollTextRows(-1);
  ++s.cursorRow;
  if (s.cursorRow > s.height - 2) {
    if (!StoreLine()) return;
    s.pos[posLineStart] = static_cast<uint16_t>(PreviousLineStart(s.pos[posLineStart]));
    if (s.lineNumberKnown) --s.lineNumber;
    s.cursorRow = s.height - 2;
    ReadLine();
    MarkRow(s.cursorRow + 1);
  }
  MarkRow(s.cursorRow);
}

void ScrollDownCommand() {
  EditorState& s = S();
  uint32_t p = s.pos[posFirstShown];
  for (int i = 0; i < s.height - 2; ++i) p = NextLineStart(p);
  if (p >= LogicalLength()) return;
  s.pos[posFirstShown] = static_cast<uint16_t>(NextLineStart(s.pos[posFirstShown]));
  ScrollTextRows(1);
  --s.cursorRow;
  if (s.cursorRow < 1) {
    if (!StoreLine()) return;
    s.pos[posLineStart] = static_cast<uint16_t>(NextLineStart(s.pos[posLineStart]));
    if (s.lineNumberKnown) ++s.lineNumber;
    s.cursorRow = 1;
    ReadLine();
    MarkRow(0 + 1);
  }
  MarkRow(s.cursorRow);
}

void Page(bool down) {
  EditorState& s = S();
  if (!StoreLine()) return;
  const int k = s.height - 2;
  uint32_t first = s.pos[posFirstShown], cur = s.pos[posLineStart];
  long moved = 0;
  for (int i = 0; i < k; ++i) {
    if (down) {
      if (!IsLastLine(first)) first = NextLineStart(first);
      if (!IsLastLine(cur)) {
        cur = NextLineStart(cur);
        ++moved;
      }
    } else {
      if (first > 0) first = PreviousLineStart(first);
      if (cur > 0) {
        cur = PreviousLineStart(cur);
        --moved;
      }
    }
  }
  if (first > cur) first = cur;
  int row = 1;
  for (uint32_t p = first; p < cur && row < s.height; p = NextLineStart(p)) ++row;
  s.pos[posFirstShown] = static_cast<uint16_t>(first);
  s.pos[posLineStart] = static_cast<uint16_t>(cur);
  if (s.lineNumberKnown)
    s.lineNumber = static_cast<uint32_t>(static_cast<long>(s.lineNumber) + moved);
  s.cursorRow = row;
  if (s.cursorRow > s.height - 2) {
    s.cursorRow = 1;
    s.pos[posFirstShown] = static_cast<uint16_t>(cur);
  }
  MarkAllRows();
  ReadLine();
}

void TopOfWindow() {
  EditorState& s = S();
  if (!StoreLine()) return;
  GoToLine(s.pos[posFirstShown], -(s.cursorRow - 1));
}

void BottomOfWindow() {
  EditorState& s = S();
  if (!StoreLine()) return;
  uint32_t p = s.pos[posFirstShown];
  long rows = 0;
  for (int i = 0; i < s.height - 3 && !IsLastLine(p); ++i) {
    p = NextLineStart(p);
    ++rows;
  }
  GoToLine(p, rows + 1 - s.cursorRow);
}

// Goes to a position of the position table. The current line is stored back first, since what
// was typed into it moves the positions behind it.
void GoToPosition(Pos which) {
  if (!StoreLine()) return;
  GoToOffset(S().pos[Ix(which)]);
}

// The end of text as it stands once the current line is stored back.
void EndOfText() {
  if (!StoreLine()) return;
  GoToOffset(C().textLength - 1u);
}

void MarkBlockEnd(bool begin) {
  EditorState& s = S();
  if (!SyncLine()) return;
  s.pos[begin ? posBlockBegin : posBlockEnd] = static_cast<uint16_t>(CursorOffset());
  C().stateFlags |= stateBlockShown;
  RefreshBlockColumns();
  MarkAllRows();
}

void MarkWord() {
  EditorState& s = S();
  WordRight();
  WordLeft();
  if (s.abandon) return;
  const int start = s.column;
  int end = start;
  while (end <= lineColumns && !Delim(end)) ++end;
  if (!SyncLine()) return;
  s.pos[posBlockEnd] = static_cast<uint16_t>(ColumnOffset(end));
  s.pos[posBlockBegin] = static_cast<uint16_t>(ColumnOffset(start));
  C().stateFlags |= stateBlockShown;
  RefreshBlockColumns();
  MarkAllRows();
}

void SetMarker(int n) {
  EditorState& s = S();
  if (!SyncLine()) return;
  s.pos[Ix(posMarker0 + n)] = static_cast<uint16_t>(CursorOffset());
}

// The cursor's text position after the line has been filled with blanks up to the cursor.
bool FillToCursor(uint32_t& q) {
  EditorState& s = S();
  if (!StoreLine(s.column - 1)) return false;
  const uint32_t before = BytesBeforeColumn(s.column);
  q = s.pos[posLineStart] + (before < s.storedLength ? before : s.storedLength);
  return true;
}

// Copy (and with move, move) the block to the cursor.
void CopyBlock(bool move) {
  EditorState& s = S();
  if (!SyncLine() || !BlockUsable()) return;
  uint32_t bb = s.pos[posBlockBegin], be = s.pos[posBlockEnd];
  const uint32_t cursor = CursorOffset();
  if (cursor > bb && cursor < be) return;
  SetModified();
  if (move) {
    const uint32_t first = s.pos[posFirstShown];
    if (first > bb && first < be) s.pos[posFirstShown] = static_cast<uint16_t>(be);
  }
  uint32_t q = 0;
  if (!FillToCursor(q)) {
    ReadLine();
    return;
  }
  // Blanks filled in before the block have moved it.
  bb = s.pos[posBlockBegin];
  be = s.pos[posBlockEnd];
  if (q > bb && q < be) {
    // The cursor stood past the end of the line the block begins at: the blanks filled in up
    // to it joined the block, so the place is inside it. Take the blanks out again.
    DeleteBytes(cursor, q - cursor);
    ReadLine();
    MarkRow(s.cursorRow);
    return;
  }
  const uint32_t n = be - bb;
  std::string bytes(n, '\0');
  for (uint32_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(At(bb + i));
  if (!InsertBytes(q, reinterpret_cast<const uint8_t*>(bytes.data()), n, false)) {
    ReadLine();
    return;
  }
  uint32_t newBegin = q;
  if (move) {
    const uint32_t oldStart = q <= bb ? bb + n : bb;
    DeleteBytes(oldStart, n);
    if (q > bb) newBegin = q - n;
  }
  s.pos[posBlockBegin] = static_cast<uint16_t>(newBegin);
  s.pos[posBlockEnd] = static_cast<uint16_t>(newBegin + n);
  s.lineNumberKnown = false;
  MarkAllRows();
  if (move) {
    s.pos[posLineStart] = static_cast<uint16_t>(LineStartOf(s.pos[posLineStart]));
    GoToOffset(newBegin);
  } else {
    ReadLine();
  }
}

void DeleteBlock() {
  EditorState& s = S();
  if (!(C().stateFlags & stateBlockShown)) return;
  SetModified();
  if (!StoreLine()) return;
  const int column = s.column;
  GoToLine(LineStartOf(s.pos[posBlockBegin]), LONG_MIN);
  s.column = column;
  const uint32_t bb = s.pos[posBlockBegin], be = s.pos[posBlockEnd];
  if (bb > be) return;
  if (!StoreLine()) return;
  const uint32_t lineStart = s.pos[posLineStart];
  for (int i : {posPrevious0, posPrevious1}) {
    uint16_t& q = s.pos[Ix(i)];
    if (q >= bb && q < be) q = static_cast<uint16_t>(lineStart);
  }
  DeleteBytes(bb, be - bb);
  s.pos[posBlockBegin] = static_cast<uint16_t>(lineStart);
  s.pos[posBlockEnd] = static_cast<uint16_t>(lineStart);
  s.lineNumberKnown = false;
  ReadLine();
  MarkAllRows();
}

void InsertLiterally() {
  EditorState& s = S();
  s.sequence[0] = 16;
  s.sequenceLength = 1;
  if (!KeyAvailable()) ShowSequence();
  const uint8_t k = ReadRawKey(true);
  if (s.sequenceShown) s.statusDirty = true;
  if (k == ' ') return;
  CharacterInput(k);
}

void PreviousPosition() {
  EditorState& s = S();
  if (!StoreLine()) return;
  const int column = s.previousColumn[1];
  GoToLine(LineStartOf(s.pos[posPrevious1]), LONG_MIN);
  s.column = column;
}

void ToggleState(uint16_t bit) {
  C().stateFlags ^= bit;
  S().statusDirty = true;
}

}  // namespace

bool BlockUsable() {
  const EditorState& s = S();
  return (C().stateFlags & stateBlockShown) && s.pos[posBlockBegin] < s.pos[posBlockEnd];
}

void PushPrevious() {
  EditorState& s = S();
  s.pos[posPrevious1] = s.pos[posPrevious0];
  s.previousColumn[1] = s.previousColumn[0];
  s.pos[posPrevious0] = s.pos[posLineStart];
  s.previousColumn[0] = static_cast<uint16_t>(s.column);
}

void CharacterInput(uint8_t ch) {
  EditorState& s = S();
  SetModified();
  if (s.column >= 249) {
    Beep();
    return;
  }
  if (ch == 0) return;  // the first byte of an extended key: dropped like a tab cover
  SaveLineImage();
  if (C().stateFlags & stateInsert) {
    InsertPosition(s.column, ch);
  } else {
    s.line[Ix(s.column)] = ch;
    s.cover[Ix(s.column)] = false;
  }
  if (!FinishLineEdit()) return;
  ++s.column;
}

void RunCommand(int number) {
  EditorState& s = S();
  switch (number) {
    case 0:
      NewLine();
      break;
    case 1:
      if (s.column > 1) {
        --s.column;
        while (s.column > 1 && s.cover[Ix(s.column)]) --s.column;
      }
      break;
    case 2:
      if (s.column < 249) ++s.column;
      break;
    case 3:
      WordLeft();
      break;
    case 4:
      WordRight();
      break;
    case 5:
      LineUp();
      break;
    case 6:
      LineDown();
      break;
    case 7:
      ScrollUpCommand();
      break;
    case 8:
      ScrollDownCommand();
      break;
    case 9:
      Page(false);
      break;
    case 10:
      Page(true);
      break;
    case 11:
      s.column = 1;
      break;
    case 12: {
      const int end = LineEndColumn();
      s.column = end > lineColumns ? lineColumns : end;
      break;
    }
    case 13:
      TopOfWindow();
      break;
    case 14:
      BottomOfWindow();
      break;
    case 15:
      if (!StoreLine()) break;
      GoToLine(0, LONG_MIN);
      s.column = 1;
      break;
    case 16:
      EndOfText();
      break;
    case 21:
      GoToPosition(posBlockBegin);
      break;
    case 22:
      GoToPosition(posBlockEnd);
      break;
    case 23:
      PreviousPosition();
      break;
    case 24:
    case 25:
    case 26:
    case 27:
      GoToPosition(static_cast<Pos>(posMarker0 + number - 24));
      break;
    case 28:
      ToggleState(stateInsert);
      break;
    case 29:
      InsertLineBreak();
      break;
    case 30:
      DeleteLine();
      break;
    case 31:
      DeleteToEndOfLine();
      break;
    case 32:
      DeleteWord();
      break;
    case 33:
      DeleteCharacter();
      break;
    case 34:
      DeleteCharacterLeft();
      break;
    case 35:
      MarkBlockEnd(true);
      break;
    case 36:
      MarkBlockEnd(false);
      break;
    case 37:
      MarkWord();
      break;
    case 38:
      C().stateFlags ^= stateBlockShown;
      MarkAllRows();
      break;
    case 39:
    case 40:
    case 41:
    case 42:
      SetMarker(number - 39);
      break;
    case 43:
      CopyBlock(false);
      break;
    case 44:
      CopyBlock(true);
      break;
    case 45:
      DeleteBlock();
      break;
    case 46:
      ReadBlockCommand();
      break;
    case 47:
      WriteBlockCommand();
      break;
    case 49:
      PrintCommand();
      break;
    case 50:
      s.endRun = true;
      s.exitCode = -1;
      break;
    case 51:
      SetModified();
      if (C().stateFlags & stateTabMode) {
        CharacterInput('\t');
      } else {
        SmartTab();
      }
      break;
    case 52:
      ToggleState(stateAutoIndent);
      break;
    case 53:
      ToggleState(stateTabMode);
      break;
    case 58:
      SetModified();
      ReadLine();
      MarkRow(s.cursorRow);
      break;
    case 59:
      FindCommand(false);
      break;
    case 60:
      FindCommand(true);
      break;
    case 61:
      RepeatFind();
      break;
    case 62:
      InsertLiterally();
      break;
    default:
      break;  // 17 to 20, 48, 54 to 57: nothing
  }
}

}  // namespace editor
