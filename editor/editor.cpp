// The editor component's interface operations: setting up the work block, the edit run with its
// command loop, and the small read-outs the host uses.
#include "editor/editor.h"

#include <climits>
#include <cstring>

#include "editor/component.h"
#include "platform/platform.h"

namespace editor {
namespace {

EditorState state;

// The chosen attribute table for a BIOS video mode: 7 monochrome, 0 and 2 black and white,
// 1, 3 and every graphics mode colour.
int TableForMode(uint8_t mode) {
  if (mode == 7) return 0;
  if (mode == 0 || mode == 2) return 1;
  return 2;
}

void ClampPositions() {
  EditorState& s = State();
  const uint16_t last = static_cast<uint16_t>(s.control->textLength - 1);
  for (uint16_t& q : s.pos) {
    if (q > last) q = last;
  }
  s.pos[posFirstShown] = static_cast<uint16_t>(LineStartOf(s.pos[posFirstShown]));
  s.pos[posLineStart] = static_cast<uint16_t>(LineStartOf(s.pos[posLineStart]));
  s.pos[posPrevious0] = static_cast<uint16_t>(LineStartOf(s.pos[posPrevious0]));
  s.pos[posPrevious1] = static_cast<uint16_t>(LineStartOf(s.pos[posPrevious1]));
}

void CommandLoop() {
  EditorState& s = State();
  while (!s.endRun) {
    s.abandon = false;
    while (s.column < lineColumns && s.cover[static_cast<std::size_t>(s.column)]) ++s.column;
    FixHorizontal();
    DrawPending();
    if (s.waitAfterWarning) {
      WaitKeyAvailable();
      s.waitAfterWarning = false;
    }
    if (s.sequenceShown) s.statusDirty = true;
    if (!KeyAvailable()) DrawStatus();
    PlaceCursor();
    const ReadCommandResult r = ReadCommand(true);
    if (s.sequenceShown) s.statusDirty = true;
    switch (r.kind) {
      case ReadKind::Plain:
        CharacterInput(r.key);
        break;
      case ReadKind::Command:
        PushPrevious();
        RunCommand(r.number);
        break;
      case ReadKind::Exit:
        s.endRun = true;
        s.exitCode = r.number;
        break;
      case ReadKind::None:
        break;
    }
  }
}

}  // namespace

EditorState& State() {
  return state;
}

InitResult InitEditor(EditorControl& control, uint16_t blockSize, int left, int top, int right,
                      int bottom, uint8_t snowAvoidance, uint16_t stateFlags,
                      std::string_view defaultExtension, const uint8_t* exitKeyTable,
                      IdleCallback idleCallback) {
  // The work block is what counts against the free memory; the small records beside it are
  // part of the program's own data.
  if (blockSize < workAreaBytes + 3u || platform::FreeMemory() < blockSize ||
      !platform::ClaimMemory(blockSize)) {
    return InitResult::NoMemory;
  }
  ReleaseEditor(control);
  state = EditorState{};
  control = EditorControl{};
  control.workBlock = new uint8_t[blockSize]();
  control.workBlockSize = blockSize;
  control.fileName = new char[fileNameBytes]();
  control.pendingKeys = new uint8_t[pendingKeyBytes]();
  control.settings = new EditorSettings{};
  control.textStart = control.workBlock + workAreaBytes;
  const uint32_t room = blockSize - workAreaBytes;  // text, CR and LF sentinel
  control.capacity = static_cast<uint16_t>(room - 2);
  control.windowLeft = static_cast<uint8_t>(left > 0 ? left - 1 : 0);
  control.windowTop = static_cast<uint8_t>(top > 0 ? top - 1 : 0);
  control.windowRight = static_cast<uint8_t>(right > 0 ? right - 1 : 0);
  control.windowBottom = static_cast<uint8_t>(bottom > 0 ? bottom - 1 : 0);
  control.stateFlags = stateFlags;
  control.idleCallback = idleCallback;
  control.exitKeyTable = exitKeyTable;
  EditorSettings& settings = *control.settings;
  settings.screenSettings.snowAvoidance = snowAvoidance;
  const std::size_t n = defaultExtension.size() < 7 ? defaultExtension.size() : 7;
  std::memcpy(settings.defaultExtension.data(), defaultExtension.data(), n);
  settings.defaultExtension[n] = 0;

  state.control = &control;
  state.gapStart = 0;
  state.gapLength = room;
  // Screen preparation: the table follows the video mode; a graphics mode becomes mode 3.
  uint8_t mode = settings.screenSettings.videoMode;
  if (mode == 255) mode = platform::VideoModeByte();
  if (mode > 3 && mode != 7) {
    mode = 3;
  }
  if (mode != platform::VideoModeByte()) platform::SetVideoMode(mode);
  state.tableIndex = TableForMode(mode);
  state.snow = mode != 7 && snowAvoidance == 255;
  control.textStart[0] = 0;
  return InitResult::Ok;
}

void ReleaseEditor(EditorControl& control) {
  if (!control.workBlock) return;
  platform::ReleaseMemory(control.workBlockSize);
  delete[] control.workBlock;
  delete[] control.fileName;
  delete[] control.pendingKeys;
  delete control.settings;
  if (state.control == &control) state = EditorState{};
  control = EditorControl{};
}

void ResetEditor(EditorControl& control) {
  EditorState& s = State();
  s.control = &control;
  control.changeFlags = 0;
  control.blockBegin = 0;
  control.blockEnd = 0;
  s.pos.fill(0);
  s.previousColumn = {1, 1};
  s.cursorRow = 1;
  s.hOffset = 0;
  s.lineNumber = 1;
  s.lineNumberKnown = false;
  ForgetShownWindow();
  s.gapStart = control.textLength;
  s.gapLength = static_cast<uint32_t>(control.capacity) + 2u - control.textLength;
}

int EditText(EditorControl& control, std::string_view keys) {
  EditorState& s = State();
  s.control = &control;
  // The queue: the given keys (zeros of extended keys included), taken before the keyboard.
  const std::size_t n = keys.size() < pendingKeyBytes - 1 ? keys.size() : pendingKeyBytes - 1;
  if (n > 0) std::memcpy(control.pendingKeys, keys.data(), n);
  control.pendingKeys[n] = 0;
  s.pendingHead = 0;
  s.pendingLength = static_cast<uint32_t>(n);
  s.heldScan = false;
  s.abandon = false;
  s.endRun = false;
  s.exitCode = -1;
  s.waitAfterWarning = false;
  s.sequenceShown = false;

  // A window that still shows what the last run left needs no redraw.
  SetupRunWindow();
  const bool stillShown = WindowStillShown();

  // The text gets CR LF after its last byte; the CR counts as text, the LF is a sentinel.
  s.gapStart = control.textLength;
  s.gapLength = static_cast<uint32_t>(control.capacity) + 2u - control.textLength;
  const uint8_t crLf[2] = {'\r', '\n'};
  std::memcpy(control.textStart + control.textLength, crLf, 2);
  control.textLength = static_cast<uint16_t>(control.textLength + 1);
  s.gapStart = control.textLength + 1u;
  s.gapLength = static_cast<uint32_t>(control.capacity) + 2u - s.gapStart;
  s.inRun = true;
  s.pos[posBlockBegin] = control.blockBegin;
  s.pos[posBlockEnd] = control.blockEnd;
  ClampPositions();
  s.lineLoaded = false;
  if (!stillShown) {
    s.lineNumberKnown = false;
    MarkAllRows();
    s.statusDirty = true;
  }
  // Go to the cursor, keeping the window where it was when the line is still in view.
  const uint32_t last = control.textLength - 1u;
  const uint32_t offset = control.cursorOffset > last ? last : control.cursorOffset;
  GoToOffset(offset);
  CommandLoop();

  // End of the run: the line goes back into the text, the window is brought up to date.
  (void)StoreLine();
  uint32_t inLine = BytesBeforeColumn(s.column);
  if (inLine > s.storedLength) inLine = s.storedLength;
  const uint32_t cursor = s.pos[posLineStart] + inLine;
  ReadLine();
  const bool endRun = s.endRun;
  s.endRun = true;  // draw everything, waiting keys or not, the status row too
  DrawPending();
  DrawStatus();
  s.endRun = endRun;
  s.lineLoaded = false;
  CloseGap();
  s.inRun = false;
  control.textLength = static_cast<uint16_t>(control.textLength - 1);
  control.textStart[control.textLength] = 0x1A;
  control.cursorOffset = static_cast<uint16_t>(cursor);
  control.blockBegin = s.pos[posBlockBegin];
  control.blockEnd = s.pos[posBlockEnd];
  RememberShownWindow();
  platform::SetCursor(s.left + s.column - s.hOffset, s.top + s.cursorRow + 1);
  // Keys left in the queue are dropped: the queue is empty between edit runs.
  std::memset(control.pendingKeys, 0, pendingKeyBytes);
  s.pendingHead = s.pendingLength = 0;
  return s.exitCode;
}

bool TextModified(const EditorControl& control) {
  return (control.changeFlags & changeModified) != 0;
}

std::string EditorFileName(const EditorControl& control) {
  return control.fileName ? std::string(control.fileName) : std::string();
}

std::string_view EditorText(const EditorControl& control) {
  if (!control.textStart) return {};
  return {reinterpret_cast<const char*>(control.textStart), control.textLength};
}

void EditorWrite(int column, int row, std::string_view text) {
  const EditorState& s = State();
  if (!s.control || !s.control->settings) return;
  uint8_t attr = Attribute(attrText);
  int x = column, y = row;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<uint8_t>(text[i]);
    if (b == 0xFF && i + 1 < text.size()) {
      const auto which = static_cast<uint8_t>(text[i + 1]);
      if (which >= 1 && which <= 4) {
        attr = Attribute(which - 1);
        ++i;
        continue;
      }
    }
    if (x < 1 || y < 1 || y > platform::screenRows) break;
    if (x > platform::screenColumns) break;
    if (s.snow) {
      for (int guard = 0; guard < 64 && (platform::DisplayStatus() & 0x01) != 0; ++guard) {
      }
    }
    uint8_t* cell = platform::VideoMemory() + ((y - 1) * platform::screenColumns + (x - 1)) * 2;
    cell[0] = b;
    cell[1] = attr;
    ++x;
  }
}

uint16_t EditorMarker(int n) {
  if (n < 0 || n > 3) return 0;
  return State().pos[static_cast<std::size_t>(posMarker0 + n)];
}

}  // namespace editor
