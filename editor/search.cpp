// The commands that ask on the status row: the prompt editor, find, find and replace, repeat,
// write and read block files, and printing.
#include <climits>
#include <cstring>
#include <string>

#include "console/path_names.h"
#include "editor/component.h"
#include "editor/safe_write.h"
#include "platform/platform.h"

namespace editor {
namespace {

EditorState& S() {
  return State();
}
EditorControl& C() {
  return *State().control;
}

constexpr uint8_t ctrlU = 21;

// Character classes for whole words and sound-alike matching.
constexpr std::array<uint8_t, 256> BuildClasses() {
  std::array<uint8_t, 256> c{};
  for (int i = 0; i < 256; ++i) c[static_cast<std::size_t>(i)] = 9;
  for (int i = 32; i < 128; ++i) c[static_cast<std::size_t>(i)] = 8;
  for (int i = '0'; i <= '9'; ++i) c[static_cast<std::size_t>(i)] = 7;
  constexpr const char* groups[7] = {"AEHIOQUWY", "BFPV", "CGJKSXZ", "DT", "L", "MN", "R"};
  for (uint8_t g = 0; g < 7; ++g) {
    for (const char* p = groups[g]; *p; ++p) {
      c[static_cast<std::size_t>(*p)] = g;
      c[static_cast<std::size_t>(*p + 32)] = g;
    }
  }
  return c;
}
constexpr std::array<uint8_t, 256> classes = BuildClasses();
static_assert(classes['q'] == 0 && classes['Z'] == 2 && classes[' '] == 8 && classes[200] == 9);

bool IsWordByte(uint8_t b) {
  return classes[b] <= 7;
}
bool IsLetter(uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

void Interrupt() {
  ShowMessage("*** INTERRUPTED");
  S().abandon = true;
}

void ShowAnswer(int from, const PromptBuffer& buffer) {
  EditorState& s = S();
  const uint8_t header = Attribute(attrHeader);
  int x = from;
  for (int i = 0; i < buffer.length; ++i) {
    const uint8_t b = buffer.text[static_cast<std::size_t>(i)];
    if (b < 32) {
      WriteStatusText(x, "^", header);
      WriteStatusText(x + 1, std::string(1, static_cast<char>(b + 64)), header);
      x += 2;
    } else {
      WriteStatusText(x, std::string(1, static_cast<char>(b)), header);
      ++x;
    }
  }
  for (int c = x; c < s.width; ++c) WriteStatusText(c, " ", Attribute(attrText));
  const int cursor = x < s.width ? x : s.width - 1;
  platform::SetCursor(s.left + cursor + 1, s.top + 1);
}

// The one-line prompt on the status row. False when abandoned (^U, or an exit key that ends the
// edit run).
bool Prompt(std::string_view label, PromptBuffer& buffer) {
  EditorState& s = S();
  ClearStatus();
  std::string head(label);
  head += ": ";
  WriteStatusText(0, head, Attribute(attrHeader));
  const int from = static_cast<int>(head.size());
  int longest = buffer.length;
  bool first = true;
  for (;;) {
    ShowAnswer(from, buffer);
    const ReadCommandResult r = ReadCommand(false);
    const bool wasFirst = first;
    first = false;
    uint8_t plain = 0;
    bool isPlain = false;
    if (r.kind == ReadKind::Exit) {
      s.endRun = true;
      s.exitCode = r.number;
      s.abandon = true;
      return false;
    }
    if (r.kind == ReadKind::Plain) {
      plain = r.key;
      isPlain = true;
    } else if (r.kind == ReadKind::None) {
      if (r.key == ctrlU) {
        Interrupt();
        return false;
      }
      continue;
    } else {
      switch (r.number) {
        case 0:
          buffer.text[buffer.length] = 0;
          s.statusDirty = true;
          return true;
        case 1:
        case 34:
          if (buffer.length > 0) --buffer.length;
          break;
        case 3:
          buffer.length = 0;
          break;
        case 2:
          if (buffer.length < longest) ++buffer.length;
          break;
        case 4:
        case 9:
          buffer.length = static_cast<uint8_t>(longest);
          break;
        case 62:
          plain = ReadRawKey(false);
          isPlain = true;
          break;
        default:
          break;
      }
    }
    if (isPlain) {
      if (wasFirst) {
        buffer.length = 0;
        longest = 0;
      }
      if (buffer.length < buffer.maxLength) {
        buffer.text[buffer.length++] = plain;
        if (buffer.length > longest) longest = buffer.length;
      }
    }
  }
}

std::string_view Answer(const PromptBuffer& buffer) {
  return {reinterpret_cast<const char*>(buffer.text.data()), buffer.length};
}

void ReadOptions() {
  SearchFlags& f = S().flags;
  const bool replace = f.replace;
  f = SearchFlags{};
  f.replace = replace;
  uint32_t count = 0;
  for (const char ch : Answer(S().options)) {
    const auto b = static_cast<uint8_t>(ch);
    switch (b | 0x20) {
      case 'w':
        f.wholeWords = true;
        break;
      case 'u':
        f.ignoreCase = true;
        break;
      case 'n':
        f.noAsk = true;
        break;
      case 'g':
        f.global = true;
        break;
      case 'b':
        f.backwards = true;
        break;
      case 'l':
        f.inBlock = true;
        break;
      case 's':
        f.soundAlike = true;
        break;
      default:
        if (b >= '0' && b <= '9' && count < 100000000u) count = count * 10 + (b - '0');
        break;
    }
  }
  if (f.inBlock) f.global = false;
  f.count = count < 1 ? 1 : count;
}

// Compares the find text at candidate; matchEnd is the byte after the match.
bool MatchAt(uint32_t candidate, uint32_t rangeBegin, uint32_t rangeEnd, uint32_t& matchEnd) {
  const SearchFlags& f = S().flags;
  const std::string_view find = Answer(S().findText);
  const uint32_t n = static_cast<uint32_t>(find.size());
  auto fb = [&](uint32_t i) { return static_cast<uint8_t>(find[i]); };
  if (f.soundAlike) {
    const uint8_t t0 = At(candidate), f0 = fb(0);
    if (t0 != f0 && !((t0 ^ f0) == 0x20 && IsLetter(f0))) return false;
    uint8_t fPrev = classes[f0], tPrev = classes[t0];
    uint32_t fp = 1, tp = candidate + 1;
    for (;;) {
      while (fp < n && (classes[fb(fp)] == 0 || classes[fb(fp)] == fPrev)) ++fp;
      if (fp >= n) {
        while (tp < rangeEnd && (classes[At(tp)] == 0 || classes[At(tp)] == tPrev)) ++tp;
        matchEnd = tp;
        break;
      }
      const uint8_t fc = classes[fb(fp++)];
      fPrev = fc;
      while (tp < rangeEnd && (classes[At(tp)] == 0 || classes[At(tp)] == tPrev)) ++tp;
      if (tp >= rangeEnd) return false;
      const uint8_t tc = classes[At(tp++)];
      tPrev = tc;
      if (tc != fc) return false;
    }
  } else {
    if (candidate + n > rangeEnd) return false;
    const uint8_t* t = Contiguous(candidate);
    const bool contiguous = candidate >= S().gapStart || candidate + n <= S().gapStart;
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t tb = contiguous ? t[i] : At(candidate + i), fc = fb(i);
      if (tb == fc) continue;
      if (f.ignoreCase && (tb ^ fc) == 0x20 && IsLetter(fc)) continue;
      return false;
    }
    matchEnd = candidate + n;
  }
  if (f.wholeWords || f.soundAlike) {
    if (matchEnd < rangeEnd && IsWordByte(At(matchEnd))) return false;
    if (candidate > rangeBegin && IsWordByte(At(candidate - 1))) return false;
  }
  return true;
}

// Searches once from start; on success matchStart and matchEnd hold the match.
bool SearchOnce(uint32_t start, uint32_t& matchStart, uint32_t& matchEnd) {
  const EditorState& s = S();
  const uint32_t rangeBegin = s.pos[posRangeBegin], rangeEnd = s.pos[posRangeEnd];
  const std::string_view find = Answer(s.findText);
  if (find.empty()) {
    if (s.flags.global || s.flags.inBlock) return false;
    matchStart = matchEnd = start;
    return true;
  }
  const uint8_t first = static_cast<uint8_t>(find[0]);
  const uint8_t lower = static_cast<uint8_t>(first | 0x20),
                upper = static_cast<uint8_t>(first & ~0x20);
  if (!s.flags.backwards) {
    if (start < rangeBegin) start = rangeBegin;
    if (start >= rangeEnd) return false;
    // The candidates lie in at most two runs of bytes: before the gap and after it.
    while (start < rangeEnd) {
      const uint32_t runEnd = start < s.gapStart && s.gapStart < rangeEnd ? s.gapStart : rangeEnd;
      const uint8_t* base = Contiguous(start);
      const std::size_t length = runEnd - start;
      std::size_t at = 0;
      while (at < length) {
        const void* a = std::memchr(base + at, lower, length - at);
        const void* b = lower == upper ? nullptr : std::memchr(base + at, upper, length - at);
        const uint8_t* hit = static_cast<const uint8_t*>(a);
        if (b && (!hit || b < a)) hit = static_cast<const uint8_t*>(b);
        if (!hit) break;
        const uint32_t candidate = start + static_cast<uint32_t>(hit - base);
        if (MatchAt(candidate, rangeBegin, rangeEnd, matchEnd)) {
          matchStart = candidate;
          return true;
        }
        at = static_cast<std::size_t>(hit - base) + 1;
      }
      start = runEnd;
    }
    return false;
  }
  if (start > rangeEnd) start = rangeEnd;
  for (uint32_t candidate = start; candidate-- > rangeBegin;) {
    if ((At(candidate) | 0x20) != lower) continue;
    if (MatchAt(candidate, rangeBegin, rangeEnd, matchEnd)) {
      matchStart = candidate;
      return true;
    }
  }
  return false;
}

// Overwrites bytes of the text in place.
void OverwriteBytes(uint32_t p, const uint8_t* src, uint32_t n) {
  EditorState& s = S();
  uint8_t* area = C().textStart;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = p + i;
    area[at < s.gapStart ? at : at + s.gapLength] = src[i];
  }
}

void DrawAll() {
  DrawPending();
  if (!KeyAvailable()) DrawStatus();
  PlaceCursor();
}

// The replace question with its blinking cursor. 0: skip, 1: replace, -1: interrupted.
int AskReplace(uint32_t matchStart) {
  EditorState& s = S();
  ClearStatus();
  const uint8_t header = Attribute(attrHeader), text = Attribute(attrText);
  WriteStatusText(0, "Replace (", header);
  WriteStatusText(9, "Y", text);
  WriteStatusText(10, "/", header);
  WriteStatusText(11, "N", text);
  WriteStatusText(12, "): ", header);
  (void)matchStart;
  const int matchX = s.left + s.column - s.hOffset;
  const int matchY = s.top + s.cursorRow + 1;
  bool atMatch = true;
  for (;;) {
    if (atMatch) {
      platform::SetCursor(matchX, matchY);
    } else {
      platform::SetCursor(s.left + 16, s.top + 1);
    }
    bool key = false;
    for (int i = 0; i < 4 && !key; ++i) {
      key = platform::IdleWait(100, IdleTick, nullptr) || platform::KeyWaiting();
      if (!key && platform::ScriptExhausted()) key = true;
    }
    if (key) break;
    atMatch = !atMatch;
  }
  const uint8_t k = ReadRawKey(false);
  s.statusDirty = true;
  if (k == ctrlU) return -1;
  if (k == 'y' || k == 'Y' || k == 25) return 1;
  return 0;
}

// Handles one match; returns where the next search starts, or UINT32_MAX when interrupted.
uint32_t HandleMatch(uint32_t matchStart, uint32_t matchEnd) {
  EditorState& s = S();
  const bool forward = !s.flags.backwards;
  const std::string_view repl = Answer(s.replaceText);
  const uint32_t oldLength = matchEnd - matchStart;
  if (!s.flags.noAsk) {
    GoToOffset(forward ? matchEnd : matchStart);
    FixHorizontal();
    DrawAll();
    const int answer = AskReplace(matchStart);
    if (answer < 0) {
      Interrupt();
      return UINT32_MAX;
    }
    (void)StoreLine();
    // Going to the match may have broken an over-long line: find the match again.
    matchStart = s.pos[posSearchStart];
    if (oldLength > 0 &&
        (!MatchAt(matchStart, s.pos[posRangeBegin], s.pos[posRangeEnd], matchEnd) ||
         matchEnd - matchStart != oldLength)) {
      return forward ? matchStart + 1 : matchStart;
    }
    if (answer == 0) return forward ? matchEnd : matchStart;
  }
  C().changeFlags |= changeModified;
  const uint32_t newLength = static_cast<uint32_t>(repl.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(repl.data());
  if (newLength > oldLength) {
    if (!InsertBytes(matchStart, bytes, newLength - oldLength)) return UINT32_MAX;
  } else if (newLength < oldLength) {
    DeleteBytes(matchStart, oldLength - newLength);
  }
  OverwriteBytes(matchStart, bytes, newLength);
  s.lineNumberKnown = false;
  MarkAllRows();
  // Replacing without asking redraws at most every 50 ms, and not while keys wait.
  const uint32_t now = static_cast<uint32_t>(platform::Milliseconds());
  if (!s.flags.noAsk || (!KeyAvailable() && now - s.lastScreenUpdate >= 50)) {
    s.lastScreenUpdate = now;
    if (s.flags.noAsk) {
      GoToOffset(forward ? matchStart + newLength : matchStart);
      DrawAll();
      (void)StoreLine();
    }
  }
  return forward ? matchStart + newLength : matchStart;
}

void Search() {
  EditorState& s = S();
  if (!SyncLine()) return;
  const uint32_t cursor = CursorOffset();
  if (!StoreLine()) return;
  ReadOptions();
  const SearchFlags& f = s.flags;
  const uint32_t textEnd = C().textLength - 1u;  // the appended line end is not searched
  s.pos[posRangeBegin] = 0;
  s.pos[posRangeEnd] = static_cast<uint16_t>(textEnd);
  if (f.inBlock) {
    uint32_t bb = s.pos[posBlockBegin], be = s.pos[posBlockEnd];
    if (be > textEnd) be = textEnd;
    if (bb > be) bb = be;
    s.pos[posRangeBegin] = static_cast<uint16_t>(bb);
    s.pos[posRangeEnd] = static_cast<uint16_t>(be);
  }
  const bool all = f.global || f.inBlock;
  uint32_t next = cursor;
  if (all) next = f.backwards ? s.pos[posRangeEnd] : s.pos[posRangeBegin];
  s.pos[posSearchStart] = static_cast<uint16_t>(next);
  uint32_t count = f.count;
  for (;;) {
    uint32_t matchStart = 0, matchEnd = 0;
    if (!SearchOnce(next, matchStart, matchEnd)) break;
    s.pos[posSearchStart] = static_cast<uint16_t>(matchStart);
    next = f.backwards ? matchStart : matchEnd;
    if (f.replace) {
      next = HandleMatch(matchStart, matchEnd);
      if (next == UINT32_MAX || s.abandon) {
        GoToOffset(s.pos[posSearchStart]);
        return;
      }
    }
    // A forward search with G or L ends just after the last match or replacement, where a
    // counted search that ends on the same match leaves the cursor; backward, at its start.
    if (all && !f.backwards) s.pos[posSearchStart] = static_cast<uint16_t>(next);
    if (!all) {
      if (--count == 0) {
        GoToOffset(f.backwards ? s.pos[posSearchStart] : next);
        return;
      }
    }
    if (f.backwards && next == 0) break;
  }
  GoToOffset(s.pos[posSearchStart]);
  if (!all) ShowMessage("Search string not found");
}

// A block file name from the prompt as a full path; false when the command ends.
bool BlockFileName(std::string_view label, std::string& path) {
  EditorState& s = S();
  if (!Prompt(label, s.blockFile)) return false;
  bool cutShort = false;
  path = console::CompleteFileName(Answer(s.blockFile), C().settings->defaultExtension.data(),
                                   cutShort);
  return !cutShort;
}

}  // namespace

uint8_t CharClass(uint8_t b) {
  return classes[b];
}

void FindCommand(bool replace) {
  EditorState& s = S();
  if (!SyncLine()) return;
  if (!Prompt("Find", s.findText)) return;
  if (replace && !Prompt("Replace with", s.replaceText)) return;
  if (!Prompt("Options", s.options)) return;
  s.flags.replace = replace;
  s.searchedOnce = true;
  Search();
}

void RepeatFind() {
  if (!SyncLine()) return;
  Search();
}

void WriteBlockCommand() {
  EditorState& s = S();
  if (!SyncLine() || !BlockUsable()) return;
  for (;;) {
    std::string path;
    if (!BlockFileName("Write block to file", path)) return;
    platform::FileHandle handle = platform::noFile;
    if (platform::OpenFile(path, platform::OpenMode::Read, handle) == platform::DosError::Ok) {
      (void)platform::CloseFile(handle);
      if (!AskYesNo("Overwrite old " + path)) continue;
    }
    const uint32_t bb = s.pos[posBlockBegin], be = s.pos[posBlockEnd];
    MoveGap(be);  // the block is one run of bytes before the gap
    const std::string_view block(reinterpret_cast<const char*>(C().textStart) + bb, be - bb);
    // The block is written as the edited file is: its line ends as they are, a ^Z only when
    // the file has one.
    const SafeWriteResult r = SafeWriteFile(path, ToFileBytes(block, C().fileFormat, false),
                                            C().fileFormat.endMark ? "\x1A" : "", false);
    if (r == SafeWriteResult::CreateFailed) {
      ShowMessage("Unable to create " + path);
      s.abandon = false;
      continue;
    }
    if (r != SafeWriteResult::Ok) ShowMessage("Disk full");
    return;
  }
}

void ReadBlockCommand() {
  EditorState& s = S();
  std::string path;
  platform::FileHandle handle = platform::noFile;
  for (;;) {
    if (!BlockFileName("Read block from file", path)) return;
    if (platform::OpenFile(path, platform::OpenMode::Read, handle) == platform::DosError::Ok) break;
    ShowMessage("File " + path + " not found");
    s.abandon = false;
  }
  C().changeFlags |= changeModified;
  uint32_t q = 0;
  if (!StoreLine(s.column - 1)) {
    (void)platform::CloseFile(handle);
    ReadLine();
    return;
  }
  const uint32_t before = BytesBeforeColumn(s.column);
  q = s.pos[posLineStart] + (before < s.storedLength ? before : s.storedLength);
  const uint32_t free = static_cast<uint32_t>(C().capacity) - C().textLength;
  if (free < warnFree) {
    (void)platform::CloseFile(handle);
    ReadLine();
    ShowMessage("ERROR: Out of space");
    return;
  }
  // A gap as large as the free space less 500 bytes, filled straight from the file.
  const uint32_t room = free - warnFree;
  MoveGap(q);
  uint32_t got = 0;
  const platform::DosError e = platform::ReadFile(handle, C().textStart + q, room, got);
  (void)platform::CloseFile(handle);
  if (e != platform::DosError::Ok) {
    ReadLine();
    ShowMessage("Error reading file " + path);
    return;
  }
  if (room > 0 && got >= room) {
    ReadLine();
    ShowMessage("ERROR: Out of space");
    return;
  }
  uint32_t n = got;
  const void* z = std::memchr(C().textStart + q, 0x1A, got);
  if (z) n = static_cast<uint32_t>(static_cast<const uint8_t*>(z) - (C().textStart + q));
  // The bytes are in place at the gap's start: make them text (a UTF-8 file in code page 437).
  std::string bytes(reinterpret_cast<const char*>(C().textStart + q), n);
  TextFileFormat format;
  n = FromUtf8(reinterpret_cast<uint8_t*>(bytes.data()), n, format);
  if (!InsertBytes(q, reinterpret_cast<const uint8_t*>(bytes.data()), n, false)) {
    ReadLine();
    return;
  }
  s.pos[posBlockBegin] = static_cast<uint16_t>(q);
  s.pos[posBlockEnd] = static_cast<uint16_t>(q + n);
  C().stateFlags |= stateBlockShown;
  s.lineNumberKnown = false;
  MarkAllRows();
  GoToOffset(q);
}

void PrintCommand() {
  EditorState& s = S();
  if (!SyncLine()) return;
  (void)StoreLine();
  ClearStatus();
  WriteStatusText(0, "Printing", Attribute(attrHeader));
  uint32_t from = 0, to = C().textLength - 1u;
  if (BlockUsable()) {
    from = s.pos[posBlockBegin];
    to = s.pos[posBlockEnd];
  }
  if (platform::OpenPrinter() != platform::DosError::Ok) {
    ReadLine();
    ShowMessage("Printer not ready");
    return;
  }
  for (uint32_t p = from; p < to; ++p) {
    const char b = static_cast<char>(At(p));
    if (platform::PrintBytes(std::string_view(&b, 1)) != platform::DosError::Ok) break;
    if (KeyAvailable()) {
      (void)ReadRawKey(true);
      break;
    }
  }
  platform::ClosePrinter();
  s.statusDirty = true;
  ReadLine();
}

}  // namespace editor
