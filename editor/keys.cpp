// Keyboard input of the editor: the key queue, the keyboard with the idle callback on every
// poll, and the look-up of key sequences in the exit-key table and the two key tables.
#include "editor/component.h"
#include "platform/platform.h"

namespace editor {
void IdleTick(void*) {
  EditorState& state = State();
  const EditorControl* control = state.control;
  if (!control || !control->idleCallback) return;
  const uint8_t flags = static_cast<uint8_t>(platform::ShiftFlags() & 0x70);
  const uint8_t event = (state.firstPoll || flags != state.lastLockFlags) ? 1 : 0;
  state.firstPoll = false;
  state.lastLockFlags = flags;
  control->idleCallback(event, flags);
}

namespace {

bool QueueHasKey() {
  const EditorState& state = State();
  return state.pendingHead < state.pendingLength;
}

enum class Match : uint8_t { None, Partial, Full };

// A key after the first of a sequence matches with or without Ctrl: a letter becomes its
// control key, so ^K B, ^K b and ^K ^B are the same.
uint8_t Converted(uint8_t key) {
  if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 32);
  if (key >= 'A' && key <= 'Z') key = static_cast<uint8_t>(key - 64);
  return key;
}

// The most bytes an exit-key table is read over: the caller's table carries no size, and ends
// with a zero length byte well before this.
constexpr std::size_t exitKeyTableLimit = 4096;

// Looks the sequence up in one table; entry is the number of a full match.
Match LookUp(const uint8_t* table, std::size_t tableBytes, const uint8_t* sequence, int length,
             int& entry) {
  Match found = Match::None;
  std::size_t at = 0;
  int number = 0;
  while (at < tableBytes && table[at] != 0) {
    const int entryLength = table[at];
    if (at + 1 + static_cast<std::size_t>(entryLength) > tableBytes) break;
    const uint8_t* keys = table + at + 1;
    const bool unbound = entryLength == 1 && keys[0] == 0xFF;
    if (!unbound && entryLength >= length) {
      bool equal = true;
      for (int i = 0; i < length && equal; ++i) {
        uint8_t k = sequence[i];
        if (i > 0 && keys[i - 1] != 0) k = Converted(k);
        equal = k == keys[i];
      }
      if (equal) {
        if (entryLength == length) {
          entry = number;
          return Match::Full;
        }
        found = Match::Partial;
      }
    }
    at += 1 + static_cast<std::size_t>(entryLength);
    ++number;
  }
  return found;
}

}  // namespace

bool KeyAvailable() {
  const EditorState& state = State();
  if (QueueHasKey() || state.heldScan) return true;
  IdleTick(nullptr);
  return platform::KeyWaiting();
}

bool KeyAvailableWhileDrawing() {
  const EditorState& state = State();
  if (QueueHasKey() || state.heldScan) return true;
  IdleTick(nullptr);
  return platform::KeyWaitingWhileDrawing();
}

void WaitKeyAvailable() {
  if (KeyAvailable()) return;
  while (!platform::IdleWait(-1, IdleTick, nullptr)) {
    if (platform::KeyWaiting()) return;
    // Input that has ended answers every read with Esc: stop waiting then.
    if (platform::InputEnded()) return;
  }
}

// True when the next input is a paste rather than a queued or typed key. It makes the idle
// wait that the read of the next key would make, so that read does not wait again.
bool PasteComesNext() {
  EditorState& state = State();
  if (QueueHasKey() || state.heldScan) return false;
  if (!state.waitedForInput) (void)platform::IdleWait(-1, IdleTick, nullptr);
  state.waitedForInput = true;
  return platform::PasteWaiting();
}

bool TakePastedText(std::string& text) {
  if (!PasteComesNext() || !platform::TakePaste(text)) return false;
  State().waitedForInput = false;
  return true;
}

uint8_t ReadRawKey(bool fromQueue) {
  EditorState& state = State();
  if (state.heldScan) {
    state.heldScan = false;
    return state.heldScanCode;
  }
  if (fromQueue && QueueHasKey()) {
    return state.control->pendingKeys[state.pendingHead++];
  }
  if (!state.waitedForInput) (void)platform::IdleWait(-1, IdleTick, nullptr);
  state.waitedForInput = false;
  const platform::KeyCode key = platform::ReadKey();
  if (key.character != 0) return key.character;
  if (key.scanCode == 0) return 3;  // Ctrl-Break reads as ^C
  state.heldScan = true;
  state.heldScanCode = key.scanCode;
  return 0;
}

bool IsDelimiter(uint8_t byte) {
  for (uint8_t delimiter : installationArea.wordDelimiters) {
    if (delimiter == 'A') break;
    if (delimiter == byte) return true;
  }
  return false;
}

ReadCommandResult ReadCommand(bool showSequence) {
  EditorState& state = State();
  ReadCommandResult result;
  uint8_t first = ReadRawKey(true);
  if (first >= 32 && first <= 126) {
    result.kind = ReadKind::Plain;
    result.key = first;
    return result;
  }
  uint8_t sequence[4] = {first, 0, 0, 0};
  int length = 1;
  const EditorControl& control = *state.control;
  for (;;) {
    int entry = 0;
    Match match = Match::None;
    if (control.exitKeyTable) {
      match = LookUp(control.exitKeyTable, exitKeyTableLimit, sequence, length, entry);
      if (match == Match::Full) {
        result.kind = ReadKind::Exit;
        result.number = entry;
        return result;
      }
    }
    if (match == Match::None) {
      match = LookUp(installationArea.firstKeyTable.data(), installationArea.firstKeyTable.size(),
                     sequence, length, entry);
      if (match == Match::None) {
        match = LookUp(installationArea.secondKeyTable.data(),
                       installationArea.secondKeyTable.size(), sequence, length, entry);
      }
      if (match == Match::Full) {
        result.kind = ReadKind::Command;
        result.number = entry;
        return result;
      }
    }
    if (match == Match::Partial && length < 3) {
      state.sequenceLength = length;
      for (int i = 0; i < length; ++i) state.sequence[static_cast<std::size_t>(i)] = sequence[i];
      if (showSequence && !KeyAvailable()) ShowSequence();
      // A paste never completes a command: the keys so far are dropped, the paste stays.
      if (PasteComesNext()) return result;
      sequence[length++] = ReadRawKey(true);
      continue;
    }
    // Nothing is bound to it: a byte of 128 and up is a character to type, anything else is
    // dropped by the caller.
    result.key = sequence[0];
    if (sequence[0] >= 128) result.kind = ReadKind::Plain;
    return result;
  }
}

}  // namespace editor
