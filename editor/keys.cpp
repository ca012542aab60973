// Keyboard input of the editor: the key queue, the keyboard with the idle callback on every
// poll, and the look-up of key sequences in the exit-key table and the two key tables.
#include "editor/component.h"
#include "platform/platform.h"

namespace editor {
void IdleTick(void*) {
  EditorState& s = State();
  const EditorControl* c = s.control;
  if (!c || !c->idleCallback) return;
  const uint8_t flags = static_cast<uint8_t>(platform::ShiftFlags() & 0x70);
  const uint8_t event = (s.firstPoll || flags != s.lastLockFlags) ? 1 : 0;
  s.firstPoll = false;
  s.lastLockFlags = flags;
  c->idleCallback(event, flags);
}

namespace {

bool QueueHasKey() {
  const EditorState& s = State();
  return s.pendingHead < s.pendingLength;
}

enum class Match : uint8_t { None, Partial, Full };

uint8_t Converted(uint8_t k) {
  if (k >= 'a' && k <= 'z') k = static_cast<uint8_t>(k - 32);
  if (k >= 'A' && k <= 'Z') k = static_cast<uint8_t>(k - 64);
  return k;
}

// Looks the sequence up in one table; entry is the number of a full match.
Match LookUp(const uint8_t* table, std::size_t tableBytes, const uint8_t* seq, int length,
             int& entry) {
  Match found = Match::None;
  std::size_t at = 0;
  int number = 0;
  while (at < tableBytes && table[at] != 0) {
    const int n = table[at];
    if (at + 1 + static_cast<std::size_t>(n) > tableBytes) break;
    const uint8_t* keys = table + at + 1;
    const bool unbound = n == 1 && keys[0] == 0xFF;
    if (!unbound && n >= length) {
      bool equal = true;
      for (int i = 0; i < length && equal; ++i) {
        uint8_t k = seq[i];
        if (i > 0 && keys[i - 1] != 0) k = Converted(k);
        equal = k == keys[i];
      }
      if (equal) {
        if (n == length) {
          entry = number;
          return Match::Full;
        }
        found = Match::Partial;
      }
    }
    at += 1 + static_cast<std::size_t>(n);
    ++number;
  }
  return found;
}

}  // namespace

bool KeyAvailable() {
  const EditorState& s = State();
  if (QueueHasKey() || s.heldScan) return true;
  IdleTick(nullptr);
  return platform::KeyWaiting();
}

void WaitKeyAvailable() {
  if (KeyAvailable()) return;
  while (!platform::IdleWait(-1, IdleTick, nullptr)) {
    if (platform::KeyWaiting()) return;
    // A script that is used up answers every read with Esc: stop waiting then.
    if (platform::ScriptExhausted()) return;
  }
}

uint8_t ReadRawKey(bool fromQueue) {
  EditorState& s = State();
  if (s.heldScan) {
    s.heldScan = false;
    return s.heldScanCode;
  }
  if (fromQueue && QueueHasKey()) {
    return s.control->pendingKeys[s.pendingHead++];
  }
  (void)platform::IdleWait(-1, IdleTick, nullptr);
  const platform::KeyCode key = platform::ReadKey();
  if (key.character != 0) return key.character;
  if (key.scanCode == 0) return 3;  // Ctrl-Break reads as ^C
  s.heldScan = true;
  s.heldScanCode = key.scanCode;
  return 0;
}

bool IsDelimiter(uint8_t b) {
  for (uint8_t d : installationArea.wordDelimiters) {
    if (d == 'A') break;
    if (d == b) return true;
  }
  return false;
}

ReadCommandResult ReadCommand(bool showSequence) {
  EditorState& s = State();
  ReadCommandResult result;
  uint8_t k = ReadRawKey(true);
  if (k >= 32 && k <= 126) {
    result.kind = ReadKind::Plain;
    result.key = k;
    return result;
  }
  uint8_t seq[4] = {k, 0, 0, 0};
  int length = 1;
  const EditorControl& c = *s.control;
  for (;;) {
    int entry = 0;
    Match m = Match::None;
    if (c.exitKeyTable) {
      m = LookUp(c.exitKeyTable, 4096, seq, length, entry);
      if (m == Match::Full) {
        result.kind = ReadKind::Exit;
        result.number = entry;
        return result;
      }
    }
    if (m == Match::None) {
      m = LookUp(installationArea.firstKeyTable.data(), installationArea.firstKeyTable.size(), seq,
                 length, entry);
      if (m == Match::None) {
        m = LookUp(installationArea.secondKeyTable.data(), installationArea.secondKeyTable.size(),
                   seq, length, entry);
      }
      if (m == Match::Full) {
        result.kind = ReadKind::Command;
        result.number = entry;
        return result;
      }
    }
    if (m == Match::Partial && length < 3) {
      s.sequenceLength = length;
      for (int i = 0; i < length; ++i) s.sequence[static_cast<std::size_t>(i)] = seq[i];
      if (showSequence && !KeyAvailable()) ShowSequence();
      seq[length++] = ReadRawKey(true);
      continue;
    }
    result.key = seq[0];
    if (seq[0] >= 128) result.kind = ReadKind::Plain;
    return result;
  }
}

}  // namespace editor
