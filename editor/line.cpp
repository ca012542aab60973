// The LineBuffer: the current line laid out in 250 columns with its tab covers, read from the
// text when a line becomes current and stored back (once per line) when another one does.
#include <cstring>

#include "editor/component.h"

namespace editor {
namespace {

int NextTabStop(int column) {
  return ((column - 1) / 8 + 1) * 8 + 1;
}

// The bytes of the current LineBuffer up to its last non-blank position (or keepBlanksTo),
// without the tab covers.
uint32_t LineBytes(uint8_t* out, int keepBlanksTo) {
  const EditorState& s = State();
  int last = LineEndColumn() - 1;
  if (keepBlanksTo > last) last = keepBlanksTo;
  uint32_t n = 0;
  for (int c = 1; c <= last && c <= lineColumns; ++c) {
    if (!s.cover[static_cast<std::size_t>(c)]) out[n++] = s.line[static_cast<std::size_t>(c)];
  }
  return n;
}

}  // namespace

uint32_t BytesBeforeColumn(int column) {
  const EditorState& s = State();
  uint32_t n = 0;
  for (int c = 1; c < column && c <= lineColumns; ++c) {
    if (!s.cover[static_cast<std::size_t>(c)]) ++n;
  }
  return n;
}

void ExpandLine(const uint8_t* bytes, uint32_t count, std::array<uint8_t, lineColumns + 2>& out,
                std::array<bool, lineColumns + 2>& outCover, int& width) {
  out.fill(' ');
  outCover.fill(false);
  int column = 1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    const int next = b == '\t' ? NextTabStop(column) : column + 1;
    for (int c = column; c < next; ++c) {
      if (c > lineColumns) continue;
      const auto at = static_cast<std::size_t>(c);
      out[at] = c == column ? b : 0;
      outCover[at] = c != column;
    }
    column = next;
  }
  width = column - 1;
}

int LineEndColumn() {
  const EditorState& s = State();
  int c = lineColumns;
  while (c >= 1 && s.line[static_cast<std::size_t>(c)] == ' ' &&
         !s.cover[static_cast<std::size_t>(c)]) {
    --c;
  }
  return c + 1;
}

void ReadLine() {
  EditorState& s = State();
  for (;;) {
    const uint32_t start = s.pos[posLineStart];
    const uint32_t end = LineContentEnd(start);
    const uint32_t count = end - start;
    uint8_t bytes[1024];
    const uint32_t take = count < sizeof bytes ? count : static_cast<uint32_t>(sizeof bytes);
    for (uint32_t i = 0; i < take; ++i) bytes[i] = At(start + i);
    int width = 0;
    ExpandLine(bytes, take, s.line, s.cover, width);
    if (count > take) width = lineColumns + 1;
    if (width <= maxLineWidth) {
      s.storedLength = static_cast<uint16_t>(count);
      break;
    }
    // Too long: break it before column 243 and read the shortened line again.
    ShowMessage("Line too long - CR inserted");
    uint32_t split = 0;
    int column = 1;
    while (split < count && column < splitColumn) {
      column = bytes[split] == '\t' ? NextTabStop(column) : column + 1;
      ++split;
    }
    s.abandon = false;
    MarkAllRows();  // the rest of the line moves to a row of its own below
    const uint32_t endLength = SplitLineEndLength(start, end);
    if (!InsertBytes(start + split, LineEndBytesOf(endLength), endLength, true)) {
      // No room for the line end: edit the part that fits and keep the rest behind it.
      ExpandLine(bytes, split, s.line, s.cover, width);
      s.storedLength = static_cast<uint16_t>(split);
      break;
    }
  }
  const uint32_t start = s.pos[posLineStart];
  const uint32_t lineEnd = start + s.storedLength;
  s.lineLoaded = true;
  s.blockBeginColumn = 0;
  s.blockEndColumn = 0;
  const uint16_t bb = s.pos[posBlockBegin], be = s.pos[posBlockEnd];
  if (bb >= start && bb <= lineEnd) s.blockBeginColumn = OffsetColumn(bb);
  if (be >= start && be <= lineEnd) s.blockEndColumn = OffsetColumn(be);
}

int OffsetColumn(uint32_t offset) {
  const EditorState& s = State();
  const uint32_t start = s.pos[posLineStart];
  uint32_t want = offset > start ? offset - start : 0;
  int c = 1;
  while (c <= lineColumns) {
    if (!s.cover[static_cast<std::size_t>(c)]) {
      if (want == 0) return c;
      --want;
    }
    ++c;
  }
  return lineColumns;
}

uint32_t ColumnOffset(int column) {
  const EditorState& s = State();
  uint32_t n = BytesBeforeColumn(column);
  uint8_t scratch[lineColumns];
  const uint32_t length = LineBytes(scratch, 0);
  if (n > length) n = length;
  return s.pos[posLineStart] + n;
}

uint32_t CursorOffset() {
  return ColumnOffset(State().column);
}

bool StoreLine(int keepBlanksTo) {
  EditorState& s = State();
  if (!s.lineLoaded) return true;
  uint8_t bytes[lineColumns];
  const uint32_t n = LineBytes(bytes, keepBlanksTo);
  const uint32_t start = s.pos[posLineStart];
  const uint32_t old = s.storedLength;
  uint32_t pre = 0;
  while (pre < n && pre < old && At(start + pre) == bytes[pre]) ++pre;
  uint32_t suf = 0;
  while (suf < n - pre && suf < old - pre && At(start + old - 1 - suf) == bytes[n - 1 - suf]) {
    ++suf;
  }
  const bool changed = n != old || pre != n;
  if (changed) {
    if (!ReplaceBytes(start + pre, old - pre - suf, bytes + pre, n - pre - suf, true)) {
      return false;
    }
    // A line feed typed into the line ends it there: what follows moves to rows of its own.
    // The line keeps its own line end, CR LF or a lone LF.
    if (std::memchr(bytes + pre, '\n', n - pre - suf) != nullptr) MarkAllRows();
  }
  s.storedLength = static_cast<uint16_t>(n);
  if (s.blockBeginColumn > 0) {
    uint32_t b = BytesBeforeColumn(s.blockBeginColumn);
    s.pos[posBlockBegin] = static_cast<uint16_t>(start + (b < n ? b : n));
  }
  if (s.blockEndColumn > 0) {
    uint32_t b = BytesBeforeColumn(s.blockEndColumn);
    s.pos[posBlockEnd] = static_cast<uint16_t>(start + (b < n ? b : n));
  }
  s.lineLoaded = false;
  return true;
}

bool SyncLine() {
  EditorState& s = State();
  if (!s.lineLoaded) return true;
  const bool ok = StoreLine();
  if (!s.lineLoaded) ReadLine();
  return ok;
}

bool Reexpand() {
  EditorState& s = State();
  uint8_t bytes[lineColumns];
  const uint32_t n = LineBytes(bytes, 0);
  std::array<uint8_t, lineColumns + 2> out;
  std::array<bool, lineColumns + 2> outCover;
  int width = 0;
  ExpandLine(bytes, n, out, outCover, width);
  if (width > maxLineWidth) return false;
  s.line = out;
  s.cover = outCover;
  return true;
}

void SaveLineImage() {
  EditorState& s = State();
  s.savedLine = s.line;
  s.savedCover = s.cover;
}

void RestoreLineImage() {
  EditorState& s = State();
  s.line = s.savedLine;
  s.cover = s.savedCover;
}

uint16_t FreeBytes() {
  const EditorState& s = State();
  long length = s.control->textLength;
  if (s.lineLoaded) {
    uint8_t bytes[lineColumns];
    length += static_cast<long>(LineBytes(bytes, 0)) - s.storedLength;
  }
  const long free = static_cast<long>(s.control->capacity) - length;
  return static_cast<uint16_t>(free < 0 ? 0 : free);
}

bool LineGrewTooFar() {
  EditorState& s = State();
  uint8_t bytes[lineColumns];
  const long now = static_cast<long>(LineBytes(bytes, 0));
  std::array<uint8_t, lineColumns + 2> keepLine = s.line;
  std::array<bool, lineColumns + 2> keepCover = s.cover;
  s.line = s.savedLine;
  s.cover = s.savedCover;
  const long before = static_cast<long>(LineBytes(bytes, 0));
  s.line = keepLine;
  s.cover = keepCover;
  if (now <= before) return false;
  const long length = static_cast<long>(s.control->textLength) - s.storedLength + now;
  if (length > s.control->capacity) {
    RestoreLineImage();
    ShowMessage("ERROR: Out of space");
    s.abandon = true;
    return true;
  }
  const long free = static_cast<long>(s.control->capacity) - length;
  if (free < warnFree) {
    ShowWarning("WARNING: " + std::to_string(free) + " byte(s) left");
    s.waitAfterWarning = true;
  }
  return false;
}

}  // namespace editor
