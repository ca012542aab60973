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
  const EditorState& state = State();
  int last = LineEndColumn() - 1;
  if (keepBlanksTo > last) last = keepBlanksTo;
  uint32_t n = 0;
  for (int c = 1; c <= last && c <= lineColumns; ++c) {
    if (!state.cover[static_cast<std::size_t>(c)])
      out[n++] = state.line[static_cast<std::size_t>(c)];
  }
  return n;
}

}  // namespace

uint32_t BytesBeforeColumn(int column) {
  const EditorState& state = State();
  uint32_t n = 0;
  for (int c = 1; c < column && c <= lineColumns; ++c) {
    if (!state.cover[static_cast<std::size_t>(c)]) ++n;
  }
  return n;
}

void ExpandLine(const uint8_t* bytes, uint32_t count, std::array<uint8_t, lineColumns + 2>& out,
                std::array<bool, lineColumns + 2>& outCover, int& width) {
  out.fill(' ');
  outCover.fill(false);
  int column = 1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t byte = bytes[i];
    const int next = byte == '\t' ? NextTabStop(column) : column + 1;
    for (int c = column; c < next; ++c) {
      if (c > lineColumns) continue;
      const auto at = static_cast<std::size_t>(c);
      out[at] = c == column ? byte : 0;
      outCover[at] = c != column;
    }
    column = next;
  }
  width = column - 1;
}

int LineEndColumn() {
  const EditorState& state = State();
  int c = lineColumns;
  while (c >= 1 && state.line[static_cast<std::size_t>(c)] == ' ' &&
         !state.cover[static_cast<std::size_t>(c)]) {
    --c;
  }
  return c + 1;
}

void ReadLine() {
  EditorState& state = State();
  for (;;) {
    const uint32_t start = state.pos[posLineStart];
    const uint32_t end = LineContentEnd(start);
    const uint32_t count = end - start;
    uint8_t bytes[1024];
    const uint32_t take = count < sizeof bytes ? count : static_cast<uint32_t>(sizeof bytes);
    for (uint32_t i = 0; i < take; ++i) bytes[i] = At(start + i);
    int width = 0;
    ExpandLine(bytes, take, state.line, state.cover, width);
    if (count > take) width = lineColumns + 1;
    if (width <= maxLineWidth) {
      state.storedLength = static_cast<uint16_t>(count);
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
    state.abandon = false;
    MarkAllRows();  // the rest of the line moves to a row of its own below
    const uint32_t endLength = SplitLineEndLength(start, end);
    if (!InsertBytes(start + split, LineEndBytesOf(endLength), endLength, true)) {
      // No room for the line end: edit the part that fits and keep the rest behind it.
      ExpandLine(bytes, split, state.line, state.cover, width);
      state.storedLength = static_cast<uint16_t>(split);
      break;
    }
  }
  const uint32_t start = state.pos[posLineStart];
  const uint32_t lineEnd = start + state.storedLength;
  state.lineLoaded = true;
  state.blockBeginColumn = 0;
  state.blockEndColumn = 0;
  const uint16_t blockBegin = state.pos[posBlockBegin], blockEnd = state.pos[posBlockEnd];
  if (blockBegin >= start && blockBegin <= lineEnd)
    state.blockBeginColumn = OffsetColumn(blockBegin);
  if (blockEnd >= start && blockEnd <= lineEnd) state.blockEndColumn = OffsetColumn(blockEnd);
}

int OffsetColumn(uint32_t offset) {
  const EditorState& state = State();
  const uint32_t start = state.pos[posLineStart];
  uint32_t want = offset > start ? offset - start : 0;
  int c = 1;
  while (c <= lineColumns) {
    if (!state.cover[static_cast<std::size_t>(c)]) {
      if (want == 0) return c;
      --want;
    }
    ++c;
  }
  return lineColumns;
}

uint32_t ColumnOffset(int column) {
  const EditorState& state = State();
  uint32_t n = BytesBeforeColumn(column);
  uint8_t scratch[lineColumns];
  const uint32_t length = LineBytes(scratch, 0);
  if (n > length) n = length;
  return state.pos[posLineStart] + n;
}

uint32_t CursorOffset() {
  return ColumnOffset(State().column);
}

bool StoreLine(int keepBlanksTo) {
  EditorState& state = State();
  if (!state.lineLoaded) return true;
  uint8_t bytes[lineColumns];
  const uint32_t n = LineBytes(bytes, keepBlanksTo);
  const uint32_t start = state.pos[posLineStart];
  const uint32_t oldLength = state.storedLength;
  // Only the bytes between what the line and the text have in common at both ends are replaced,
  // so that the positions in the unchanged parts stay where they are.
  uint32_t samePrefix = 0;
  while (samePrefix < n && samePrefix < oldLength && At(start + samePrefix) == bytes[samePrefix])
    ++samePrefix;
  uint32_t sameSuffix = 0;
  while (sameSuffix < n - samePrefix && sameSuffix < oldLength - samePrefix &&
         At(start + oldLength - 1 - sameSuffix) == bytes[n - 1 - sameSuffix]) {
    ++sameSuffix;
  }
  const bool changed = n != oldLength || samePrefix != n;
  if (changed) {
    if (!ReplaceBytes(start + samePrefix, oldLength - samePrefix - sameSuffix, bytes + samePrefix,
                      n - samePrefix - sameSuffix, true)) {
      return false;
    }
    // A line feed typed into the line ends it there: what follows moves to rows of its own.
    // The line keeps its own line end, CR LF or a lone LF.
    if (std::memchr(bytes + samePrefix, '\n', n - samePrefix - sameSuffix) != nullptr)
      MarkAllRows();
  }
  state.storedLength = static_cast<uint16_t>(n);
  // A CR in the line is its text, also one that now stands before the LF of the line's end or
  // of a line feed typed into it.
  if (std::memchr(bytes, '\r', n) != nullptr) NoteLiteralCrs(start, start + n);
  if (state.blockBeginColumn > 0) {
    uint32_t bytesBefore = BytesBeforeColumn(state.blockBeginColumn);
    state.pos[posBlockBegin] = static_cast<uint16_t>(start + (bytesBefore < n ? bytesBefore : n));
  }
  if (state.blockEndColumn > 0) {
    uint32_t bytesBefore = BytesBeforeColumn(state.blockEndColumn);
    state.pos[posBlockEnd] = static_cast<uint16_t>(start + (bytesBefore < n ? bytesBefore : n));
  }
  state.lineLoaded = false;
  return true;
}

bool SyncLine() {
  EditorState& state = State();
  if (!state.lineLoaded) return true;
  const bool ok = StoreLine();
  if (!state.lineLoaded) ReadLine();
  return ok;
}

bool Reexpand() {
  EditorState& state = State();
  uint8_t bytes[lineColumns];
  const uint32_t n = LineBytes(bytes, 0);
  std::array<uint8_t, lineColumns + 2> out;
  std::array<bool, lineColumns + 2> outCover;
  int width = 0;
  ExpandLine(bytes, n, out, outCover, width);
  if (width > maxLineWidth) return false;
  state.line = out;
  state.cover = outCover;
  return true;
}

void SaveLineImage() {
  EditorState& state = State();
  state.savedLine = state.line;
  state.savedCover = state.cover;
}

void RestoreLineImage() {
  EditorState& state = State();
  state.line = state.savedLine;
  state.cover = state.savedCover;
}

bool LineGrewTooFar() {
  EditorState& state = State();
  uint8_t bytes[lineColumns];
  const long now = static_cast<long>(LineBytes(bytes, 0));
  std::array<uint8_t, lineColumns + 2> keepLine = state.line;
  std::array<bool, lineColumns + 2> keepCover = state.cover;
  state.line = state.savedLine;
  state.cover = state.savedCover;
  const long before = static_cast<long>(LineBytes(bytes, 0));
  state.line = keepLine;
  state.cover = keepCover;
  if (now <= before) return false;
  const long length = static_cast<long>(state.control->textLength) - state.storedLength + now;
  if (length > state.control->capacity) {
    RestoreLineImage();
    ShowMessage("ERROR: Out of space");
    state.abandon = true;
    return true;
  }
  const long free = static_cast<long>(state.control->capacity) - length;
  if (free < warnFree) {
    ShowWarning("WARNING: " + std::to_string(free) + " byte(s) left");
    state.waitAfterWarning = true;
  }
  return false;
}

}  // namespace editor
