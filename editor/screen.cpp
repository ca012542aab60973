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

constexpr int statusLineColumn = 6, lineField = 11, lineFieldWidth = 5;
constexpr int statusColColumn = 16, colField = 20, colFieldWidth = 3;

// One cell of the window row (0-based window row and column).
void PutCell(int row, int column, uint8_t ch, uint8_t attr) {
  const EditorState& s = State();
  if (column < 0 || column >= s.width || row < 0 || row >= s.height) return;
  const int x = s.left + column, y = s.top + row;
  if (x >= platform::screenColumns || y >= platform::screenRows) return;
  if (s.snow) {
    for (int guard = 0; guard < 64 && (platform::DisplayStatus() & 0x01) != 0; ++guard) {
    }
  }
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

void SetImage(int x, uint8_t ch, uint8_t attr) {
  EditorState& s = State();
  if (x < 0 || x >= s.width) return;
  s.rowImage[static_cast<std::size_t>(x) * 2] = ch;
  s.rowImage[static_cast<std::size_t>(x) * 2 + 1] = attr;
}

// The glyph and attribute for a text byte drawn in a row: a control character as its letter in
// the header attribute, 0xFF as the character 1.
void SetGlyph(int x, uint8_t b, bool inBlock, const Attributes& a) {
  if (b < 32) {
    SetImage(x, static_cast<uint8_t>(b + 64), a.header);
  } else {
    SetImage(x, b == 0xFF ? 1 : b, inBlock ? a.block : a.text);
  }
}

// Copies the row image into video memory, waiting for the retrace before each cell when snow
// avoidance is on.
void CopyImage(int row) {
  const EditorState& s = State();
  const int y = s.top + row;
  const int width =
      s.left + s.width <= platform::screenColumns ? s.width : platform::screenColumns - s.left;
  if (y >= platform::screenRows || width <= 0) return;
  uint8_t* cells = platform::VideoMemory() + (y * platform::screenColumns + s.left) * 2;
  if (!s.snow) {
    std::memcpy(cells, s.rowImage.data(), static_cast<std::size_t>(width) * 2);
    return;
  }
  for (int x = 0; x < width; ++x) {
    for (int guard = 0; guard < 64 && (platform::DisplayStatus() & 0x01) != 0; ++guard) {
    }
    cells[x * 2] = s.rowImage[static_cast<std::size_t>(x) * 2];
    cells[x * 2 + 1] = s.rowImage[static_cast<std::size_t>(x) * 2 + 1];
  }
}

bool BlockShown() {
  return (State().control->stateFlags & stateBlockShown) != 0;
}

void DrawLineBufferRow(int row) {
  const EditorState& s = State();
  const Attributes a = Current();
  const uint32_t start = s.pos[posLineStart];
  const uint32_t lineEnd = start + s.storedLength;
  const uint16_t bb = s.pos[posBlockBegin], be = s.pos[posBlockEnd];
  int beginColumn = s.blockBeginColumn, endColumn = s.blockEndColumn;
  if (beginColumn == 0) beginColumn = bb < start ? 0 : 1000;
  if (endColumn == 0) endColumn = be > lineEnd ? 1000 : 0;
  const bool shown = BlockShown() && bb < be;
  for (int x = 0; x < s.width; ++x) {
    const int column = s.hOffset + x + 1;
    const bool inBlock = shown && column >= beginColumn && column < endColumn;
    SetImage(x, ' ', inBlock ? a.block : a.text);
    if (column <= lineColumns) {
      const auto at = static_cast<std::size_t>(column);
      const uint8_t b = s.line[at];
      if (!s.cover[at] && b != '\t' && b != ' ') SetGlyph(x, b, inBlock, a);
    }
  }
  CopyImage(row);
}

void DrawTextRow(int row, uint32_t start) {
  const EditorState& s = State();
  const Attributes a = Current();
  const uint32_t n = LogicalLength();
  const uint16_t bb = s.pos[posBlockBegin], be = s.pos[posBlockEnd];
  const bool shown = BlockShown() && bb < be;
  int x = -s.hOffset;
  uint32_t p = start;
  if (start < n) {
    const uint32_t end = LineContentEnd(start);
    for (; p < end && x < s.width; ++p) {
      const uint8_t b = At(p);
      const bool inBlock = shown && p >= bb && p < be;
      if (b == '\t') {
        const int next = ((x + s.hOffset) / 8 + 1) * 8 - s.hOffset;
        for (; x < next; ++x) SetImage(x, ' ', inBlock ? a.block : a.text);
        continue;
      }
      SetGlyph(x, b, inBlock, a);
      ++x;
    }
  }
  const bool tailInBlock = shown && start < n && p >= bb && p < be;
  if (x < 0) x = 0;
  for (; x < s.width; ++x) SetImage(x, ' ', tailInBlock ? a.block : a.text);
  CopyImage(row);
}

void WriteNumber(int column, uint32_t value, int width) {
  std::string text = std::to_string(value);
  while (static_cast<int>(text.size()) < width) text += ' ';
  WriteStatusText(column, text, Attribute(attrHeader));
}

uint32_t CurrentLineNumber() {
  EditorState& s = State();
  if (!s.lineNumberKnown) {
    s.lineNumber = 1 + CountLineFeeds(0, s.pos[posLineStart]);
    s.lineNumberKnown = true;
  }
  return s.lineNumber;
}

}  // namespace

uint8_t Attribute(int which) {
  const EditorState& s = State();
  const auto& tables = s.control->settings->screenSettings.attributes;
  return tables[static_cast<std::size_t>(s.tableIndex)][static_cast<std::size_t>(which)];
}

void SetupRunWindow() {
  EditorState& s = State();
  const EditorControl& c = *s.control;
  const int rowLength = platform::VideoModeByte() <= 1 ? 40 : 80;
  s.left = c.windowLeft < platform::screenColumns ? c.windowLeft : platform::screenColumns - 1;
  s.top = c.windowTop < platform::screenRows - 2 ? c.windowTop : platform::screenRows - 3;
  s.width = c.windowRight >= c.windowLeft ? c.windowRight - c.windowLeft + 1 : 1;
  if (s.width > rowLength) s.width = rowLength;
  if (s.width > platform::screenColumns - s.left) s.width = platform::screenColumns - s.left;
  if (s.width < 2) s.width = 2;
  s.height = c.windowBottom >= c.windowTop ? c.windowBottom - c.windowTop + 1 : 3;
  if (s.height > platform::screenRows - s.top) s.height = platform::screenRows - s.top;
  if (s.height < 3) s.height = 3;
  if (s.cursorRow > s.height - 2) s.cursorRow = s.height - 2;
  if (s.cursorRow < 1) s.cursorRow = 1;
}

void MarkAllRows() {
  EditorState& s = State();
  s.rowDirty.fill(true);
}

void MarkRow(int row) {
  if (row >= 0 && row < 26) State().rowDirty[static_cast<std::size_t>(row)] = true;
}

void DrawPending() {
  EditorState& s = State();
  uint32_t start = s.pos[posFirstShown];
  const uint32_t n = LogicalLength();
  int lastDirty = 0;
  for (int row = 1; row < s.height; ++row) {
    if (s.rowDirty[static_cast<std::size_t>(row)]) lastDirty = row;
  }
  for (int row = 1; row <= lastDirty; ++row) {
    if (s.rowDirty[static_cast<std::size_t>(row)]) {
      if (!s.endRun && KeyAvailable()) return;
      if (row == s.cursorRow && s.lineLoaded) {
        DrawLineBufferRow(row);
      } else {
        DrawTextRow(row, start);
      }
      s.rowDirty[static_cast<std::size_t>(row)] = false;
    }
    if (start < n) start = NextLineStart(start);
    if (start >= n) start = n;
  }
}

void WriteStatusText(int column, std::string_view text, uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    PutCell(0, column + static_cast<int>(i), static_cast<uint8_t>(text[i]), attr);
  }
}

void ClearStatus() {
  EditorState& s = State();
  for (int x = 0; x < s.width; ++x) PutCell(0, x, ' ', Attribute(attrText));
  s.statusDirty = true;
  s.sequenceShown = false;
}

void DrawStatus() {
  EditorState& s = State();
  const EditorControl& c = *s.control;
  const uint8_t header = Attribute(attrHeader);
  const uint32_t line = CurrentLineNumber();
  if (s.statusDirty) {
    for (int x = 0; x < s.width; ++x) PutCell(0, x, ' ', header);
    WriteStatusText(statusLineColumn, "Line", header);
    WriteStatusText(statusColColumn, "Col", header);
    if (c.stateFlags & stateInsert) WriteStatusText(24, "Insert", header);
    if ((c.stateFlags & stateAutoIndent) && s.width >= 37) WriteStatusText(31, "Indent", header);
    if ((c.stateFlags & stateTabMode) && s.width >= 41) WriteStatusText(38, "Tab", header);
    if (s.width >= 56 && c.fileName && c.fileName[0]) {
      const std::string name = c.fileName;
      std::string shown;
      if (name.size() >= 2 && name[1] == ':') {
        shown = name.substr(0, 2);
        if (shown[0] >= 'a' && shown[0] <= 'z') shown[0] = static_cast<char>(shown[0] - 32);
      }
      shown += console::NameOnly(name);
      WriteStatusText(42, shown, header);
    }
    s.shownColumn = -1;
    s.shownLine = 0;
    s.statusDirty = false;
    s.sequenceShown = false;
  }
  if (line != s.shownLine) {
    WriteNumber(lineField, line, lineFieldWidth);
    s.shownLine = line;
  }
  if (s.column != s.shownColumn) {
    WriteNumber(colField, static_cast<uint32_t>(s.column), colFieldWidth);
    s.shownColumn = s.column;
  }
}

void ShowSequence() {
  EditorState& s = State();
  const uint8_t header = Attribute(attrHeader);
  for (int i = 0; i < s.sequenceLength && i < 3; ++i) {
    const uint8_t k = s.sequence[static_cast<std::size_t>(i)];
    PutCell(0, i * 2, '^', header);
    PutCell(0, i * 2 + 1, k < 32 ? static_cast<uint8_t>(k + 64) : k, header);
  }
  s.sequenceShown = true;
  PlaceCursor();
}

void PlaceCursor() {
  const EditorState& s = State();
  const int x = s.left + (s.column - 1 - s.hOffset);
  platform::SetCursor(x + 1, s.top + s.cursorRow + 1);
}

void ShowWarning(std::string_view text) {
  EditorState& s = State();
  ClearStatus();
  WriteStatusText(0, text, Attribute(attrHighlight));
  s.statusDirty = true;
}

void ShowMessage(std::string_view text) {
  EditorState& s = State();
  DrawPending();
  ClearStatus();
  std::string all(text);
  all += ". Press <ESC>";
  WriteStatusText(0, all, Attribute(attrHighlight));
  const int x = static_cast<int>(all.size()) < s.width ? static_cast<int>(all.size()) : s.width - 1;
  platform::SetCursor(s.left + x + 1, s.top + 1);
  while (ReadRawKey(false) != 27) {
  }
  s.statusDirty = true;
}

bool AskYesNo(std::string_view question) {
  EditorState& s = State();
  ClearStatus();
  std::string all(question);
  all += " (Y/N)? ";
  WriteStatusText(0, all, Attribute(attrHeader));
  const int x = static_cast<int>(all.size()) < s.width ? static_cast<int>(all.size()) : s.width - 1;
  platform::SetCursor(s.left + x + 1, s.top + 1);
  for (;;) {
    const uint8_t k = ReadRawKey(false);
    // A key script that is used up answers every read with Esc: take that as No.
    if (platform::ScriptExhausted()) {
      s.statusDirty = true;
      return false;
    }
    if (k == 'y' || k == 'Y') {
      s.statusDirty = true;
      return true;
    }
    if (k == 'n' || k == 'N') {
      s.statusDirty = true;
      return false;
    }
  }
}

void ScrollTextRows(int lines) {
  EditorState& s = State();
  const int x1 = s.left + 1, y1 = s.top + 2, x2 = s.left + s.width, y2 = s.top + s.height;
  platform::ScrollWindow(x1, y1, x2, y2, lines, Attribute(attrText));
  const int last = s.height - 1;
  if (lines > 0) {
    for (int r = 1; r <= last; ++r) {
      const int from = r + lines;
      s.rowDirty[static_cast<std::size_t>(r)] =
          from <= last ? s.rowDirty[static_cast<std::size_t>(from)] : true;
    }
  } else if (lines < 0) {
    for (int r = last; r >= 1; --r) {
      const int from = r + lines;
      s.rowDirty[static_cast<std::size_t>(r)] =
          from >= 1 ? s.rowDirty[static_cast<std::size_t>(from)] : true;
    }
  }
}

void GoToLine(uint32_t start, long delta) {
  EditorState& s = State();
  const int h = s.height;
  const int oldRow = s.cursorRow;
  long row;
  if (delta == LONG_MIN) {
    const uint32_t first = s.pos[posFirstShown];
    if (start >= first) {
      long count = 0;
      uint32_t p = first;
      while (p < start && count <= h) {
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
    if (start != s.pos[posLineStart]) s.lineNumberKnown = false;
  } else {
    row = oldRow + delta;
    if (s.lineNumberKnown)
      s.lineNumber = static_cast<uint32_t>(static_cast<long>(s.lineNumber) + delta);
  }
  s.pos[posLineStart] = static_cast<uint16_t>(start);
  int shift = 0;  // rows the old content moved up
  if (row >= 1 && row <= h - 2) {
    s.cursorRow = static_cast<int>(row);
  } else if (row == 0 || row == -1) {
    ScrollTextRows(-1);
    shift = -1;
    s.pos[posFirstShown] = static_cast<uint16_t>(start);
    if (row == -1) MarkAllRows();
    s.cursorRow = 1;
  } else if (row == h - 1 || row == h) {
    const int k = static_cast<int>(row) - (h - 2);
    ScrollTextRows(k);
    shift = k;
    uint32_t first = s.pos[posFirstShown];
    for (int i = 0; i < k; ++i) first = NextLineStart(first);
    s.pos[posFirstShown] = static_cast<uint16_t>(first);
    s.cursorRow = h - 2;
  } else if (row < -1) {
    s.pos[posFirstShown] = static_cast<uint16_t>(start);
    s.cursorRow = 1;
    MarkAllRows();
  } else {
    uint32_t first = start;
    for (int i = 0; i < h - 3 && first > 0; ++i) first = PreviousLineStart(first);
    s.pos[posFirstShown] = static_cast<uint16_t>(first);
    s.cursorRow = h - 2;
    MarkAllRows();
  }
  MarkRow(oldRow - shift);
  MarkRow(s.cursorRow);
  ReadLine();
}

void GoToOffset(uint32_t offset) {
  EditorState& s = State();
  if (!StoreLine()) return;
  const uint32_t last = s.control->textLength > 0 ? s.control->textLength - 1u : 0u;
  if (offset > last) offset = last;
  const uint32_t start = LineStartOf(offset);
  GoToLine(start, LONG_MIN);
  uint32_t inLine = offset - s.pos[posLineStart];
  if (inLine > s.storedLength) inLine = s.storedLength;
  s.column = OffsetColumn(s.pos[posLineStart] + inLine);
  FixHorizontal();
}

void FixHorizontal() {
  EditorState& s = State();
  const int screenColumn = s.column - 1 - s.hOffset;
  if (screenColumn < 0) {
    s.hOffset = s.column - 1;
    MarkAllRows();
  } else if (screenColumn >= s.width - 1) {
    s.hOffset = s.column - 1 - (s.width - 2);
    MarkAllRows();
  }
}

void Beep() {
  platform::Beep(800, 60);
}

namespace {

// The window's cells in video memory, row after row.
std::string WindowCells() {
  const EditorState& s = State();
  std::string cells;
  const int width =
      s.left + s.width <= platform::screenColumns ? s.width : platform::screenColumns - s.left;
  if (width <= 0) return cells;
  cells.reserve(static_cast<std::size_t>(width * s.height * 2));
  for (int row = 0; row < s.height && s.top + row < platform::screenRows; ++row) {
    const uint8_t* at =
        platform::VideoMemory() + ((s.top + row) * platform::screenColumns + s.left) * 2;
    cells.append(reinterpret_cast<const char*>(at), static_cast<std::size_t>(width) * 2);
  }
  return cells;
}

// The text bytes of the lines the window shows (outside an edit run the text is contiguous).
std::string_view ShownText() {
  const EditorState& s = State();
  const EditorControl& c = *s.control;
  uint32_t end = s.pos[posFirstShown];
  for (int row = 1; row < s.height && end < c.textLength; ++row) {
    const void* lf = std::memchr(c.textStart + end, '\n', c.textLength - end);
    end = lf ? static_cast<uint32_t>(static_cast<const uint8_t*>(lf) - c.textStart) + 1u
             : c.textLength;
  }
  const uint32_t from = s.pos[posFirstShown] < end ? s.pos[posFirstShown] : end;
  return {reinterpret_cast<const char*>(c.textStart) + from, end - from};
}

}  // namespace

void RememberShownWindow() {
  EditorState& s = State();
  const EditorControl& c = *s.control;
  EditorState::ShownWindow& w = s.shown;
  w.valid = true;
  w.left = s.left;
  w.top = s.top;
  w.width = s.width;
  w.height = s.height;
  w.hOffset = s.hOffset;
  w.firstShown = s.pos[posFirstShown];
  w.lineStart = s.pos[posLineStart];
  w.lineNumber = s.lineNumberKnown ? s.lineNumber : 0;
  w.textLength = c.textLength;
  w.blockBegin = c.blockBegin;
  w.blockEnd = c.blockEnd;
  w.stateFlags = c.stateFlags;
  for (int i = 0; i < 4; ++i) w.attributes[static_cast<std::size_t>(i)] = Attribute(i);
  w.fileName = c.fileName ? c.fileName : "";
  w.cells = WindowCells();
  w.text = ShownText();
}

bool WindowStillShown() {
  EditorState& s = State();
  const EditorControl& c = *s.control;
  const EditorState::ShownWindow& w = s.shown;
  if (!w.valid || w.left != s.left || w.top != s.top || w.width != s.width ||
      w.height != s.height || w.hOffset != s.hOffset || w.firstShown != s.pos[posFirstShown] ||
      w.textLength != c.textLength || w.blockBegin != c.blockBegin || w.blockEnd != c.blockEnd ||
      w.stateFlags != c.stateFlags || w.fileName != (c.fileName ? c.fileName : "")) {
    return false;
  }
  for (int i = 0; i < 4; ++i) {
    if (w.attributes[static_cast<std::size_t>(i)] != Attribute(i)) return false;
  }
  if (w.text != ShownText() || w.cells != WindowCells()) return false;
  // The text is as it was: the line number of the same line is still known.
  if (w.lineNumber != 0 && w.lineStart == s.pos[posLineStart]) {
    s.lineNumber = w.lineNumber;
    s.lineNumberKnown = true;
  }
  return true;
}

void ForgetShownWindow() {
  State().shown.valid = false;
}

}  // namespace editor
