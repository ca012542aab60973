// The text in the work block as a gap buffer: edits near the cursor move only the bytes between
// the gap and the edit. Every insertion and deletion keeps the position table correct.
#include <algorithm>
#include <cstring>

#include "editor/component.h"

namespace editor {
namespace {

uint8_t* Area() {
  return State().control->textStart;
}

bool IsLineStartEntry(int i) {
  return i == posFirstShown || i == posLineStart || i == posPrevious0 || i == posPrevious1;
}

}  // namespace

uint32_t LogicalLength() {
  const EditorState& state = State();
  return state.control->textLength + (state.inRun ? 1u : 0u);
}

uint8_t At(uint32_t i) {
  const EditorState& state = State();
  return i < state.gapStart ? Area()[i] : Area()[i + state.gapLength];
}

const uint8_t* Contiguous(uint32_t i) {
  const EditorState& state = State();
  return i < state.gapStart ? Area() + i : Area() + i + state.gapLength;
}

void MoveGap(uint32_t p) {
  EditorState& state = State();
  uint8_t* area = Area();
  if (p < state.gapStart) {
    std::memmove(area + p + state.gapLength, area + p, state.gapStart - p);
  } else if (p > state.gapStart) {
    std::memmove(area + state.gapStart, area + state.gapStart + state.gapLength,
                 p - state.gapStart);
  }
  state.gapStart = p;
}

void CloseGap() {
  MoveGap(LogicalLength());
}

bool ReplaceBytes(uint32_t p, uint32_t del, const uint8_t* src, uint32_t ins, bool moveAtPlace) {
  EditorState& state = State();
  EditorControl& control = *state.control;
  const uint32_t newLength = control.textLength - del + ins;
  if (ins > del && newLength > control.capacity) {
    ShowMessage("ERROR: Out of space");
    state.abandon = true;
    return false;
  }
  MoveGap(p);
  state.gapLength += del;
  if (ins > 0) std::memcpy(Area() + p, src, ins);
  state.gapStart += ins;
  state.gapLength -= ins;
  control.textLength = static_cast<uint16_t>(newLength);

  const long diff = static_cast<long>(ins) - static_cast<long>(del);
  std::vector<uint16_t>& crs = state.literalCrs;
  std::size_t kept = 0;
  for (const uint16_t c : crs) {
    if (c >= p && c < p + del) continue;  // deleted
    crs[kept++] = static_cast<uint16_t>(c < p ? c : static_cast<long>(c) + diff);
  }
  crs.resize(kept);
  for (int i = 0; i < posCount; ++i) {
    uint16_t& position = state.pos[static_cast<std::size_t>(i)];
    if (position < p) continue;
    if (position == p) {
      if (del == 0 && moveAtPlace && !IsLineStartEntry(i))
        position = static_cast<uint16_t>(position + ins);
      continue;
    }
    if (position < p + del) {
      position = static_cast<uint16_t>(position < p + ins ? position : p + ins);
    } else {
      position = static_cast<uint16_t>(static_cast<long>(position) + diff);
    }
  }
  // Entries that name lines stay at line starts when a line end before them went away, or
  // when the bytes they lay in went (a first shown line inside a moved block).
  for (int i = 0; i < posCount; ++i) {
    if (IsLineStartEntry(i)) {
      uint16_t& position = state.pos[static_cast<std::size_t>(i)];
      if (position >= p) position = static_cast<uint16_t>(LineStartOf(position));
    }
  }
  if (ins > del && control.capacity - newLength < warnFree) {
    std::string text = "WARNING: " + std::to_string(control.capacity - newLength) + " byte(s) left";
    ShowWarning(text);
    state.waitAfterWarning = true;
  }
  return true;
}

bool InsertBytes(uint32_t p, const uint8_t* src, uint32_t n, bool moveAtPlace) {
  return ReplaceBytes(p, 0, src, n, moveAtPlace);
}

void DeleteBytes(uint32_t p, uint32_t n) {
  if (n > 0) (void)ReplaceBytes(p, n, nullptr, 0, false);
}

// The first LF at or after p, or the end of the text; scanned a run of bytes at a time.
uint32_t FindLineFeed(uint32_t p) {
  const EditorState& state = State();
  const uint32_t n = LogicalLength();
  while (p < n) {
    const uint32_t runEnd = p < state.gapStart && state.gapStart < n ? state.gapStart : n;
    const uint8_t* base = Contiguous(p);
    const void* hit = std::memchr(base, '\n', runEnd - p);
    if (hit) return p + static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - base);
    p = runEnd;
  }
  return n;
}

uint32_t LineStartOf(uint32_t p) {
  const EditorState& state = State();
  const uint32_t n = LogicalLength();
  if (p > n) p = n;
  while (p > 0) {
    // The bytes before p that lie in one run: [runStart, p).
    const uint32_t runStart = p > state.gapStart ? state.gapStart : 0;
    const uint8_t* base = Contiguous(runStart);
    for (uint32_t i = p - runStart; i > 0; --i) {
      if (base[i - 1] == '\n') return runStart + i;
    }
    p = runStart;
  }
  return 0;
}

uint32_t NextLineStart(uint32_t p) {
  const uint32_t n = LogicalLength();
  const uint32_t lf = FindLineFeed(p);
  return lf < n ? lf + 1 : n;
}

bool IsLiteralCr(uint32_t p) {
  const std::vector<uint16_t>& crs = State().literalCrs;
  return !crs.empty() && std::binary_search(crs.begin(), crs.end(), p);
}

void NoteLiteralCrs(uint32_t from, uint32_t to) {
  std::vector<uint16_t>& crs = State().literalCrs;
  const uint32_t n = LogicalLength();
  for (uint32_t p = from; p < to && p + 1 < n; ++p) {
    if (At(p) != '\r' || At(p + 1) != '\n' || IsLiteralCr(p)) continue;
    crs.insert(std::upper_bound(crs.begin(), crs.end(), p), static_cast<uint16_t>(p));
  }
}

uint32_t LineContentEnd(uint32_t start) {
  const uint32_t p = FindLineFeed(start);
  if (p < LogicalLength() && p > start && At(p - 1) == '\r' && !IsLiteralCr(p - 1)) return p - 1;
  return p;
}

const uint8_t* LineEndBytesOf(uint32_t length) {
  static constexpr uint8_t crLf[2] = {'\r', '\n'};
  return length == 2 ? crLf : crLf + 1;
}

uint32_t LineEndLength(uint32_t start) {
  const uint32_t end = LineContentEnd(start);
  if (end >= LogicalLength()) return 0;
  return At(end) == '\r' ? 2u : 1u;
}

uint32_t SplitLineEndLength(uint32_t start, uint32_t end) {
  // The last line is followed only by the run's appended CR LF: it takes the ending of the line
  // above it, so a file of LF lines stays one.
  if (end + 2 >= LogicalLength()) {
    if (start == 0) return 2;
    return LineEndLength(PreviousLineStart(start));
  }
  return At(end) == '\r' ? 2u : 1u;
}

bool IsLastLine(uint32_t start) {
  return NextLineStart(start) >= LogicalLength();
}

uint32_t PreviousLineStart(uint32_t start) {
  if (start == 0) return 0;
  return LineStartOf(start - 1);
}

uint32_t CountLineFeeds(uint32_t from, uint32_t to) {
  const EditorState& state = State();
  uint32_t count = 0;
  while (from < to) {
    uint32_t runEnd = from < state.gapStart ? state.gapStart : LogicalLength();
    if (runEnd > to) runEnd = to;
    // A branch-free count over the run, which the compiler turns into wide compares.
    const uint8_t* p = Contiguous(from);
    const uint32_t n = runEnd - from;
    uint32_t inRun = 0;
    for (uint32_t i = 0; i < n; ++i) inRun += p[i] == '\n' ? 1u : 0u;
    count += inRun;
    from = runEnd;
  }
  return count;
}

}  // namespace editor
