// The commands that ask on the status row: the prompt editor, find, find and replace, repeat,
// write and read block files, and printing.
#include <array>
#include <climits>
#include <cstring>
#include <string>

#include "console/path_names.h"
#include "editor/component.h"
#include "editor/safe_write.h"
#include "platform/key_codes.h"
#include "platform/platform.h"

namespace editor {
namespace {

// Character classes for whole words and sound-alike matching.
constexpr std::array<uint8_t, 256> BuildClasses() {
  // Classes 0 to 6 are letter groups, 7 is digits, 8 the other bytes from 32 to 127, and 9 all the
  // rest. Later loops overwrite earlier ones, so their order matters.
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[static_cast<std::size_t>(i)] = 9;
  for (int i = 32; i < 128; ++i) table[static_cast<std::size_t>(i)] = 8;
  for (int i = '0'; i <= '9'; ++i) table[static_cast<std::size_t>(i)] = 7;
  constexpr const char* groups[7] = {"AEHIOQUWY", "BFPV", "CGJKSXZ", "DT", "L", "MN", "R"};
  for (uint8_t g = 0; g < 7; ++g) {
    for (const char* p = groups[g]; *p; ++p) {
      table[static_cast<uint8_t>(*p)] = g;
      table[static_cast<std::size_t>(*p + 32)] = g;
    }
  }
  return table;
}
constexpr std::array<uint8_t, 256> classes = BuildClasses();
static_assert(classes['q'] == 0 && classes['Z'] == 2 && classes[' '] == 8 && classes[200] == 9);

// Letters and digits only. Underscore is class 8 and bytes above 127 are class 9, so both end a
// word.
bool IsWordByte(uint8_t b) {
  return classes[b] <= 7;
}
bool IsLetter(uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// Search checks abandon after each match, and that is what stops its loop.
void Interrupt() {
  ShowMessage("*** INTERRUPTED");
  State().abandon = true;
}

// Control characters take two cells, a caret and a letter. The rest of the row is blanked so that
// a shortened answer leaves nothing behind, and an answer that is too long leaves the cursor on
// the last column.
void ShowAnswer(int from, const PromptBuffer& buffer) {
  EditorState& state = State();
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
  for (int c = x; c < state.width; ++c) WriteStatusText(c, " ", Attribute(attrText));
  const int cursor = x < state.width ? x : state.width - 1;
  platform::SetCursor(state.left + cursor + 1, state.top + 1);
}

// The one-line prompt on the status row. False when abandoned (^U, or an exit key that ends the
// edit run).
// Its keys are the editor's own commands through the editor's key tables (Left and Right take
// back or bring back the previous answer, ^P types a byte literally, ^U abandons), not those of
// console's EditLine or EditField, so that an author's own key bindings work in it too.
bool Prompt(std::string_view label, PromptBuffer& buffer) {
  EditorState& state = State();
  ClearStatus();
  std::string head(label);
  head += ": ";
  WriteStatusText(0, head, Attribute(attrHeader));
  const int from = static_cast<int>(head.size());
  // How much of the buffer can still be brought back after the answer was shortened. It starts
  // with the previous answer and grows as keys are added.
  int longest = buffer.length;
  bool first = true;
  for (;;) {
    ShowAnswer(from, buffer);
    const ReadCommandResult read = ReadCommand(false);
    // Only a plain key read first replaces the old answer. With "abc" in the buffer, typing x
    // gives "x", but Left and then x gives "abx".
    const bool wasFirst = first;
    first = false;
    uint8_t plain = 0;
    bool isPlain = false;
    // An exit key pressed in the prompt ends the whole edit run: its number is passed on as the
    // exit code and the command is abandoned.
    if (read.kind == ReadKind::Exit) {
      state.endRun = true;
      state.exitCode = read.number;
      state.abandon = true;
      return false;
    }
    if (read.kind == ReadKind::Plain) {
      plain = read.key;
      isPlain = true;
    } else if (read.kind == ReadKind::None) {
      if (read.key == platform::ctrlU) {
        Interrupt();
        return false;
      }
      continue;
    } else if (read.number < commandCount) {
      // Editing the answer: the previous one stays in the buffer past length, so Right brings
      // one more character of it back and Ctrl-Right all of it; Left takes one back, Ctrl-Left
      // all.
      switch (static_cast<EditorCommand>(read.number)) {
        case EditorCommand::NewLine:
          // The answer may be maxLength bytes long, so the buffer needs one more byte for this
          // zero.
          buffer.text[buffer.length] = 0;
          state.statusDirty = true;
          return true;
        case EditorCommand::CharacterLeft:
        case EditorCommand::DeleteCharacterLeft:
          if (buffer.length > 0) --buffer.length;
          break;
        case EditorCommand::WordLeft:
          buffer.length = 0;
          break;
        case EditorCommand::CharacterRight:
          if (buffer.length < longest) ++buffer.length;
          break;
        case EditorCommand::WordRight:
        case EditorCommand::PageUp:
          buffer.length = static_cast<uint8_t>(longest);
          break;
        case EditorCommand::InsertLiterally:
          // The raw key becomes part of the answer even if it is a control character, which is how
          // a line end or a tab can be searched for.
          plain = ReadRawKey(false);
          isPlain = true;
          break;
        default:
          break;
      }
    }
    if (isPlain) {
      if (wasFirst) {
        // Clearing longest as well means the replaced answer cannot be recalled with Right.
        buffer.length = 0;
        longest = 0;
      }
      // Keys typed into a full buffer are dropped.
      if (buffer.length < buffer.maxLength) {
        buffer.text[buffer.length++] = plain;
        if (buffer.length > longest) longest = buffer.length;
      }
    }
  }
}

// The view points into the buffer, so it changes with the next prompt that edits it.
std::string_view Answer(const PromptBuffer& buffer) {
  return {reinterpret_cast<const char*>(buffer.text.data()), buffer.length};
}

// Parses the options afresh for each search, so a repeated search starts with its full count. Only
// the replace flag is carried over, because it comes from the command and not from the options.
void ReadOptions() {
  SearchFlags& flags = State().flags;
  const bool replace = flags.replace;
  flags = SearchFlags{};
  flags.replace = replace;
  uint32_t count = 0;
  for (const char ch : Answer(State().options)) {
    const auto byte = static_cast<uint8_t>(ch);
    // Setting bit 0x20 makes W and w the same case label. Digits already have the bit set, and the
    // default branch tests the unchanged byte.
    switch (byte | 0x20) {
      case 'w':
        flags.wholeWords = true;
        break;
      case 'u':
        flags.ignoreCase = true;
        break;
      case 'n':
        flags.noAsk = true;
        break;
      case 'g':
        flags.global = true;
        break;
      case 'b':
        flags.backwards = true;
        break;
      case 'l':
        flags.inBlock = true;
        break;
      case 's':
        flags.soundAlike = true;
        break;
      default:
        // Digits are joined wherever they stand, so "2u3" means 23. The limit keeps the count at
        // 999999999 or less, which fits in 32 bits.
        if (byte >= '0' && byte <= '9' && count < 100000000u) count = count * 10 + (byte - '0');
        break;
    }
  }
  // L outranks G: the search then covers the block only, again without a count.
  if (flags.inBlock) flags.global = false;
  // A missing or zero count becomes 1, so the countdown in Search cannot wrap below zero.
  flags.count = count < 1 ? 1 : count;
}

// What a sound-alike comparison skipped at one of its steps: from `from` on, the bytes of class 0
// or of class `previous` reach up to `to`, where one of another class stands (or the range ends).
struct SkipRun {
  bool known = false;
  uint8_t previous = 0;
  uint32_t from = 0, to = 0;
};
// One run per step of the comparison (the number of classes compared so far). A search takes its
// candidates in order, and the place where a step's skip starts moves with the candidate, so a
// skip that starts inside the run before it ends where that one ended: each step walks every
// byte of the range at most once per search, and a search stays linear in the text.
using SkipRuns = std::array<SkipRun, 32>;

// The first byte at or after p whose class is neither 0 nor previous, or rangeEnd.
uint32_t SkipSameSound(uint32_t p, uint8_t previous, uint32_t rangeEnd, SkipRun& run) {
  const bool usable = run.known && run.previous == previous;
  if (usable && p >= run.from && p <= run.to) return run.to;
  uint32_t q = p;
  while (q < rangeEnd) {
    if (usable && q == run.from) {
      q = run.to;
      break;
    }
    const uint8_t c = classes[At(q)];
    if (c != 0 && c != previous) break;
    ++q;
  }
  run = {true, previous, p, q};
  return q;
}

// Compares the find text at candidate; matchEnd is the byte after the match. runs carries what
// the sound-alike comparison skipped at earlier candidates of the same search.
bool MatchAt(uint32_t candidate, uint32_t rangeBegin, uint32_t rangeEnd, uint32_t& matchEnd,
             SkipRuns& runs) {
  const SearchFlags& flags = State().flags;
  const std::string_view find = Answer(State().findText);
  const uint32_t n = static_cast<uint32_t>(find.size());
  auto findByte = [&](uint32_t i) { return static_cast<uint8_t>(find[i]); };
  const bool words = flags.wholeWords || flags.soundAlike;
  // The word boundary before the match is the cheap test: it comes first.
  if (words && candidate > rangeBegin && IsWordByte(At(candidate - 1))) return false;
  if (flags.soundAlike) {
    const uint8_t textFirst = At(candidate), findFirst = findByte(0);
    if (textFirst != findFirst && !((textFirst ^ findFirst) == 0x20 && IsLetter(findFirst)))
      return false;
    // The first bytes are equal or differ only in case: their classes are the same.
    uint8_t findPrevious = classes[findFirst], textPrevious = classes[textFirst];
    uint32_t findAt = 1, textAt = candidate + 1;
    std::size_t step = 0;
    for (;;) {
      while (findAt < n &&
             (classes[findByte(findAt)] == 0 || classes[findByte(findAt)] == findPrevious))
        ++findAt;
      textAt = SkipSameSound(textAt, textPrevious, rangeEnd, runs[step++]);
      if (findAt >= n) {
        matchEnd = textAt;
        break;
      }
      const uint8_t findClass = classes[findByte(findAt++)];
      findPrevious = findClass;
      if (textAt >= rangeEnd) return false;
      const uint8_t textClass = classes[At(textAt++)];
      textPrevious = textClass;
      if (textClass != findClass) return false;
    }
  } else {
    if (candidate + n > rangeEnd) return false;
    const uint8_t* run = Contiguous(candidate);
    const bool contiguous = candidate >= State().gapStart || candidate + n <= State().gapStart;
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t textByte = contiguous ? run[i] : At(candidate + i), wanted = findByte(i);
      if (textByte == wanted) continue;
      if (flags.ignoreCase && (textByte ^ wanted) == 0x20 && IsLetter(wanted)) continue;
      return false;
    }
    matchEnd = candidate + n;
  }
  return !(words && matchEnd < rangeEnd && IsWordByte(At(matchEnd)));
}

// The first of the bytes lower and upper in [base, base + length), or nullptr. When they differ,
// both are looked for in windows that double in size, so that a byte the text lacks costs no
// more than the distance to the other one, not a scan to the end at every match.
const uint8_t* FindEither(const uint8_t* base, std::size_t length, uint8_t lower, uint8_t upper) {
  if (lower == upper) return static_cast<const uint8_t*>(std::memchr(base, lower, length));
  std::size_t at = 0, window = 64;
  while (at < length) {
    const std::size_t span = window < length - at ? window : length - at;
    const auto* lowerHit = static_cast<const uint8_t*>(std::memchr(base + at, lower, span));
    const std::size_t upperSpan =
        lowerHit ? static_cast<std::size_t>(lowerHit - (base + at)) : span;
    const auto* upperHit = static_cast<const uint8_t*>(std::memchr(base + at, upper, upperSpan));
    if (upperHit) return upperHit;
    if (lowerHit) return lowerHit;
    at += span;
    window *= 2;
  }
  return nullptr;
}

// Searches once from start; on success matchStart and matchEnd hold the match.
bool SearchOnce(uint32_t start, uint32_t& matchStart, uint32_t& matchEnd) {
  const EditorState& state = State();
  const uint32_t rangeBegin = state.pos[posRangeBegin], rangeEnd = state.pos[posRangeEnd];
  const std::string_view find = Answer(state.findText);
  if (find.empty()) {
    if (state.flags.global || state.flags.inBlock) return false;
    matchStart = matchEnd = start;
    return true;
  }
  SkipRuns runs{};
  const uint8_t first = static_cast<uint8_t>(find[0]);
  const uint8_t lower = static_cast<uint8_t>(first | 0x20),
                upper = static_cast<uint8_t>(first & ~0x20);
  if (!state.flags.backwards) {
    if (start < rangeBegin) start = rangeBegin;
    if (start >= rangeEnd) return false;
    // The candidates lie in at most two runs of bytes: before the gap and after it.
    while (start < rangeEnd) {
      const uint32_t runEnd =
          start < state.gapStart && state.gapStart < rangeEnd ? state.gapStart : rangeEnd;
      const uint8_t* base = Contiguous(start);
      const std::size_t length = runEnd - start;
      std::size_t at = 0;
      while (at < length) {
        const uint8_t* hit = FindEither(base + at, length - at, lower, upper);
        if (!hit) break;
        const uint32_t candidate = start + static_cast<uint32_t>(hit - base);
        if (MatchAt(candidate, rangeBegin, rangeEnd, matchEnd, runs)) {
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
    if (MatchAt(candidate, rangeBegin, rangeEnd, matchEnd, runs)) {
      matchStart = candidate;
      return true;
    }
  }
  return false;
}

// Overwrites bytes of the text in place.
void OverwriteBytes(uint32_t p, const uint8_t* src, uint32_t n) {
  EditorState& state = State();
  uint8_t* area = Control().textStart;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = p + i;
    area[at < state.gapStart ? at : at + state.gapLength] = src[i];
  }
}

// The status row is left for later when keys are waiting, but the cursor is placed in any case.
void DrawAll() {
  DrawPending();
  if (!KeyAvailable()) DrawStatus();
  PlaceCursor();
}

// The replace question with its blinking cursor. 0: skip, 1: replace, -1: interrupted.
int AskReplace(uint32_t matchStart) {
  EditorState& state = State();
  ClearStatus();
  const uint8_t header = Attribute(attrHeader), text = Attribute(attrText);
  WriteStatusText(0, "Replace (", header);
  WriteStatusText(9, "Y", text);
  WriteStatusText(10, "/", header);
  WriteStatusText(11, "N", text);
  WriteStatusText(12, "): ", header);
  (void)matchStart;
  // The same position as in PlaceCursor, counted from 1. It relies on the caller having moved the
  // cursor to the match.
  const int matchX = state.left + state.column - state.hOffset;
  const int matchY = state.top + state.cursorRow + 1;
  bool atMatch = true;
  for (;;) {
    if (atMatch) {
      platform::SetCursor(matchX, matchY);
    } else {
      // The question is 15 characters long, so the cursor waits in screen column 16 of the window.
      platform::SetCursor(state.left + 16, state.top + 1);
    }
    bool key = false;
    // Up to four short waits pass before the cursor changes place, and a key ends them early.
    for (int i = 0; i < 4 && !key; ++i) {
      key = platform::IdleWait(100, IdleTick, nullptr) || platform::KeyWaiting();
      if (!key && platform::InputEnded()) key = true;  // the read answers at once
    }
    if (key) break;
    atMatch = !atMatch;
  }
  const uint8_t key = ReadRawKey(false);
  state.statusDirty = true;
  if (key == platform::ctrlU) return -1;
  // 25 is Ctrl-Y. Every other key except ^U skips the match, including the Esc that ended input
  // delivers.
  if (key == 'y' || key == 'Y' || key == 25) return 1;
  return 0;
}

// Handles one match; returns where the next search starts, or UINT32_MAX when interrupted.
uint32_t HandleMatch(uint32_t matchStart, uint32_t matchEnd) {
  EditorState& state = State();
  const bool forward = !state.flags.backwards;
  const std::string_view replacement = Answer(state.replaceText);
  const uint32_t oldLength = matchEnd - matchStart;
  if (!state.flags.noAsk) {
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
    matchStart = state.pos[posSearchStart];
    SkipRuns runs{};
    if (oldLength > 0 &&
        (!MatchAt(matchStart, state.pos[posRangeBegin], state.pos[posRangeEnd], matchEnd, runs) ||
         matchEnd - matchStart != oldLength)) {
      return forward ? matchStart + 1 : matchStart;
    }
    if (answer == 0) return forward ? matchEnd : matchStart;
  }
  Control().changeFlags |= changeModified;
  const uint32_t lineStart = state.pos[posLineStart];
  const uint32_t newLength = static_cast<uint32_t>(replacement.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(replacement.data());
  if (newLength > oldLength) {
    if (!InsertBytes(matchStart, bytes, newLength - oldLength)) return UINT32_MAX;
  } else if (newLength < oldLength) {
    DeleteBytes(matchStart, oldLength - newLength);
  }
  OverwriteBytes(matchStart, bytes, newLength);
  // The line feeds before the current line change only with a match that begins before it.
  if (matchStart < lineStart) state.lineNumberKnown = false;
  MarkAllRows();
  // Replacing without asking redraws at most every 50 ms, and not while keys wait. The keyboard
  // is looked at only then: a look costs a system call or more at a terminal, a replacement
  // next to nothing.
  const uint32_t now = static_cast<uint32_t>(platform::Milliseconds());
  if (state.flags.noAsk && now - state.lastScreenUpdate >= 50) {
    state.lastScreenUpdate = now;
    if (!KeyAvailable()) {
      GoToOffset(forward ? matchStart + newLength : matchStart);
      DrawAll();
      (void)StoreLine();
    }
  }
  return forward ? matchStart + newLength : matchStart;
}

void Search() {
  EditorState& state = State();
  if (!SyncLine()) return;
  // The cursor's offset is taken after SyncLine and before StoreLine; the search itself needs the
  // line stored, because it reads the text only.
  const uint32_t cursor = CursorOffset();
  if (!StoreLine()) return;
  ReadOptions();
  const SearchFlags& flags = state.flags;
  const uint32_t textEnd = Control().textLength - 1u;  // the appended line end is not searched
  state.pos[posRangeBegin] = 0;
  state.pos[posRangeEnd] = static_cast<uint16_t>(textEnd);
  if (flags.inBlock) {
    uint32_t blockBegin = state.pos[posBlockBegin], blockEnd = state.pos[posBlockEnd];
    // The block's end is limited first and its begin then to that end. A block from 50 to 20 thus
    // becomes the empty range 20 to 20, where nothing is found.
    if (blockEnd > textEnd) blockEnd = textEnd;
    if (blockBegin > blockEnd) blockBegin = blockEnd;
    state.pos[posRangeBegin] = static_cast<uint16_t>(blockBegin);
    state.pos[posRangeEnd] = static_cast<uint16_t>(blockEnd);
  }
  const bool all = flags.global || flags.inBlock;
  uint32_t next = cursor;
  // With G or L the cursor does not matter: the search runs over the whole range, from its end
  // when going backward.
  if (all) next = flags.backwards ? state.pos[posRangeEnd] : state.pos[posRangeBegin];
  state.pos[posSearchStart] = static_cast<uint16_t>(next);
  uint32_t count = flags.count;
  for (;;) {
    uint32_t matchStart = 0, matchEnd = 0;
    if (!SearchOnce(next, matchStart, matchEnd)) break;
    const uint32_t roundStart = next;
    const uint16_t lengthBefore = Control().textLength;
    // Remembered as the place for the cursor if the search stops here, and HandleMatch reads the
    // match's start back from it.
    state.pos[posSearchStart] = static_cast<uint16_t>(matchStart);
    next = flags.backwards ? matchStart : matchEnd;
    if (flags.replace) {
      next = HandleMatch(matchStart, matchEnd);
      // The two conditions cover a stop from inside the match and an abandon set while a key was
      // read.
      if (next == UINT32_MAX || state.abandon) {
        GoToOffset(state.pos[posSearchStart]);
        return;
      }
    }
    // A forward search with G or L ends just after the last match or replacement, where a
    // counted search that ends on the same match leaves the cursor; backward, at its start.
    if (all && !flags.backwards) state.pos[posSearchStart] = static_cast<uint16_t>(next);
    if (!all) {
      // An empty match that the next round starts at again, in a round that changed nothing
      // and took no answer a later round could read differently (none was asked, or the input
      // has ended and answers every question alike): the rounds left of the count would only
      // repeat this one, so it is the last.
      if (matchStart == matchEnd && next == roundStart && Control().textLength == lengthBefore &&
          !(flags.backwards && next == 0) &&
          (!flags.replace || flags.noAsk || platform::InputEnded())) {
        count = 1;
      }
      // With a count of 3, the first two matches are passed and the cursor goes to the third,
      // after it when searching forward.
      if (--count == 0) {
        GoToOffset(flags.backwards ? state.pos[posSearchStart] : next);
        return;
      }
    }
    // Nothing can begin before offset 0, so a backward search ends here.
    if (flags.backwards && next == 0) break;
  }
  // Reached when no further match was found. The cursor goes to the last one, or stays at the
  // starting point if there was none.
  GoToOffset(state.pos[posSearchStart]);
  if (!all) ShowMessage("Search string not found");
}

// A block file name from the prompt as a full path; false when the command ends.
bool BlockFileName(std::string_view label, std::string& path) {
  EditorState& state = State();
  if (!Prompt(label, state.blockFile)) return false;
  bool cutShort = false;
  path = console::CompleteFileName(Answer(state.blockFile),
                                   Control().settings->defaultExtension.data(), cutShort);
  // When cutShort is set the command ends before any file is opened.
  return !cutShort;
}

}  // namespace

uint8_t CharClass(uint8_t b) {
  return classes[b];
}

void FindCommand(bool replace) {
  EditorState& state = State();
  if (!SyncLine()) return;
  if (!Prompt("Find", state.findText)) return;
  if (replace && !Prompt("Replace with", state.replaceText)) return;
  if (!Prompt("Options", state.options)) return;
  // Set only after every prompt was answered, so an abandoned command does not change whether
  // RepeatFind replaces.
  state.flags.replace = replace;
  Search();
}

// Asks nothing: the find text, replacement and options are still in their buffers, and Search
// reads them again.
void RepeatFind() {
  if (!SyncLine()) return;
  Search();
}

void WriteBlockCommand() {
  EditorState& state = State();
  if (!SyncLine() || !BlockUsable()) return;
  for (;;) {
    std::string path;
    if (!BlockFileName("Write block to file", path)) return;
    // The file the user agrees to overwrite is the one replaced: one that appears, changes or
    // is replaced after the question is asked about again.
    platform::FileStamp agreed;
    platform::FileHandle handle = platform::noFile;
    if (platform::OpenFile(path, platform::OpenMode::Read, handle) == platform::DosError::Ok) {
      (void)platform::StampOpenFile(handle, agreed);
      (void)platform::CloseFile(handle);
      if (!AskYesNo("Overwrite old " + path)) continue;
    }
    const uint32_t blockBegin = state.pos[posBlockBegin], blockEnd = state.pos[posBlockEnd];
    MoveGap(blockEnd);  // the block is one run of bytes before the gap
    const std::string_view block(reinterpret_cast<const char*>(Control().textStart) + blockBegin,
                                 blockEnd - blockBegin);
    // The block is written as the edited file is: its line ends as they are, a ^Z only when
    // the file has one.
    const std::string bytes = ToFileBytes(block, Control().fileFormat, false);
    const std::string_view tail = Control().fileFormat.endMark ? "\x1A" : "";
    SafeWriteResult written = SafeWriteFile(path, bytes, tail, false, &agreed);
    if (written == SafeWriteResult::Changed) {
      if (!AskYesNo(" File changed on disk since it was loaded. Overwrite")) return;
      written = SafeWriteFile(path, bytes, tail, false);
    }
    if (written == SafeWriteResult::CreateFailed) {
      ShowMessage("Unable to create " + path);
      state.abandon = false;
      continue;
    }
    if (written != SafeWriteResult::Ok) ShowMessage("Disk full");
    return;
  }
}

void ReadBlockCommand() {
  EditorState& state = State();
  std::string path;
  platform::FileHandle handle = platform::noFile;
  for (;;) {
    if (!BlockFileName("Read block from file", path)) return;
    // The file is opened before the text is touched, so a wrong name costs nothing and is asked
    // for again.
    if (platform::OpenFile(path, platform::OpenMode::Read, handle) == platform::DosError::Ok) break;
    ShowMessage("File " + path + " not found");
    state.abandon = false;
  }
  Control().changeFlags |= changeModified;
  uint32_t place = 0;
  if (!StoreLine(state.column - 1)) {
    (void)platform::CloseFile(handle);
    ReadLine();
    return;
  }
  const uint32_t before = BytesBeforeColumn(state.column);
  // A cursor beyond the end of the line inserts at its end: with 25 bytes before the column and 10
  // stored, place is 10 bytes into the line.
  place = state.pos[posLineStart] + (before < state.storedLength ? before : state.storedLength);
  const uint32_t free = static_cast<uint32_t>(Control().capacity) - Control().textLength;
  // This test must come before the subtraction below, which would wrap for a smaller value. With
  // 600 bytes free, room is 100.
  if (free < warnFree) {
    (void)platform::CloseFile(handle);
    ReadLine();
    ShowMessage("ERROR: Out of space");
    return;
  }
  // A gap as large as the free space less 500 bytes, filled straight from the file.
  const uint32_t room = free - warnFree;
  // With the gap at place, the file is read into free bytes and the text stays unchanged. The
  // error exits below therefore have nothing to undo.
  MoveGap(place);
  uint32_t got = 0;
  const platform::DosError readError =
      platform::ReadFile(handle, Control().textStart + place, room, got);
  (void)platform::CloseFile(handle);
  if (readError != platform::DosError::Ok) {
    ReadLine();
    ShowMessage("Error reading file " + path);
    return;
  }
  // A read that fills the room may have left part of the file behind, so it is refused. This
  // includes a file of exactly that size.
  if (room > 0 && got >= room) {
    ReadLine();
    ShowMessage("ERROR: Out of space");
    return;
  }
  uint32_t n = got;
  // A ^Z ends the file's text, and whatever follows it is not inserted.
  const void* endMark = std::memchr(Control().textStart + place, 0x1A, got);
  if (endMark)
    n = static_cast<uint32_t>(static_cast<const uint8_t*>(endMark) - (Control().textStart + place));
  // The bytes are in place at the gap's start: make them text (a UTF-8 file in code page 437).
  std::string bytes(reinterpret_cast<const char*>(Control().textStart + place), n);
  TextFileFormat format;
  // The conversion shortens or keeps a copy outside the gap. The format found is local, so the
  // edited file keeps its own.
  n = FromUtf8(reinterpret_cast<uint8_t*>(bytes.data()), n, format);
  if (!InsertBytes(place, reinterpret_cast<const uint8_t*>(bytes.data()), n, false)) {
    ReadLine();
    return;
  }
  // The inserted text becomes the shown block, replacing the earlier block marks, and the cursor
  // goes to its start.
  state.pos[posBlockBegin] = static_cast<uint16_t>(place);
  state.pos[posBlockEnd] = static_cast<uint16_t>(place + n);
  Control().stateFlags |= stateBlockShown;
  state.lineNumberKnown = false;
  MarkAllRows();
  GoToOffset(place);
}

void PrintCommand() {
  EditorState& state = State();
  if (!SyncLine()) return;
  (void)StoreLine();
  ClearStatus();
  WriteStatusText(0, "Printing", Attribute(attrHeader));
  // Without a usable block the whole text is printed, except for the appended line end.
  uint32_t from = 0, to = Control().textLength - 1u;
  if (BlockUsable()) {
    from = state.pos[posBlockBegin];
    to = state.pos[posBlockEnd];
  }
  if (platform::OpenPrinter() != platform::DosError::Ok) {
    ReadLine();
    ShowMessage("Printer not ready");
    return;
  }
  // Sending single bytes lets a key stop the printing at any point. That key is consumed, so it
  // does not act as a command afterwards. A printer error ends the loop without a message.
  for (uint32_t p = from; p < to; ++p) {
    const char byte = static_cast<char>(At(p));
    if (platform::PrintBytes(std::string_view(&byte, 1)) != platform::DosError::Ok) break;
    if (KeyAvailable()) {
      (void)ReadRawKey(true);
      break;
    }
  }
  platform::ClosePrinter();
  state.statusDirty = true;
  ReadLine();
}

}  // namespace editor
