// The editor component's interface operations: setting up the work block, the edit run with its
// command loop, and the small read-outs the host uses.
#include "editor/editor.h"

#include <climits>
#include <cstring>

#include "editor/component.h"
#include "platform/platform.h"

namespace editor {
namespace {

EditorState editorState;

// The chosen attribute table for a BIOS video mode: 7 monochrome, 0 and 2 black and white,
// 1, 3 and every graphics mode colour.
int TableForMode(uint8_t mode) {
  if (mode == 7) return 0;
  if (mode == 0 || mode == 2) return 1;
  return 2;
}

void ClampPositions() {
  EditorState& state = State();
  const uint16_t last = static_cast<uint16_t>(state.control->textLength - 1);
  for (uint16_t& position : state.pos) {
    if (position > last) position = last;
  }
  state.pos[posFirstShown] = static_cast<uint16_t>(LineStartOf(state.pos[posFirstShown]));
  state.pos[posLineStart] = static_cast<uint16_t>(LineStartOf(state.pos[posLineStart]));
  state.pos[posPrevious0] = static_cast<uint16_t>(LineStartOf(state.pos[posPrevious0]));
  state.pos[posPrevious1] = static_cast<uint16_t>(LineStartOf(state.pos[posPrevious1]));
  // The host may have changed the text since: typed CRs count only where one still stands
  // before an LF.
  std::erase_if(state.literalCrs, [](uint16_t c) {
    return c + 1u >= LogicalLength() || At(c) != '\r' || At(c + 1u) != '\n';
  });
}

void CommandLoop() {
  EditorState& state = State();
  while (!state.endRun) {
    state.abandon = false;
    // The cursor never rests on a tab's cover: it moves on to the next real position.
    while (state.column < lineColumns && state.cover[static_cast<std::size_t>(state.column)])
      ++state.column;
    FixHorizontal();
    DrawPending();
    if (state.waitAfterWarning) {
      WaitKeyAvailable();
      state.waitAfterWarning = false;
    }
    if (state.sequenceShown) state.statusDirty = true;
    // The rows and the status row go to the terminal together, at the wait for the next key.
    if (!KeyAvailableWhileDrawing()) DrawStatus();
    PlaceCursor();
    std::string pasted;
    if (TakePastedText(pasted)) {
      PushPrevious();
      InsertPastedText(pasted);
      continue;
    }
    const ReadCommandResult r = ReadCommand(true);
    if (state.sequenceShown) state.statusDirty = true;
    switch (r.kind) {
      case ReadKind::Plain:
        CharacterInput(r.key);
        break;
      case ReadKind::Command:
        PushPrevious();
        RunCommand(r.number);
        break;
      case ReadKind::Exit:
        state.endRun = true;
        state.exitCode = r.number;
        break;
      case ReadKind::None:
        break;
    }
  }
}

}  // namespace

EditorState& State() {
  return editorState;
}

EditorControl& Control() {
  return *editorState.control;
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
  editorState = EditorState{};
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

  editorState.control = &control;
  editorState.gapStart = 0;
  editorState.gapLength = room;
  // Screen preparation: the table follows the video mode; a graphics mode becomes mode 3.
  uint8_t mode = settings.screenSettings.videoMode;
  if (mode == 255) mode = platform::VideoModeByte();
  if (mode > 3 && mode != 7) {
    mode = 3;
  }
  if (mode != platform::VideoModeByte()) platform::SetVideoMode(mode);
  editorState.tableIndex = TableForMode(mode);
  editorState.snow = mode != 7 && snowAvoidance == 255;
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
  if (editorState.control == &control) editorState = EditorState{};
  control = EditorControl{};
}

void ResetEditor(EditorControl& control) {
  EditorState& state = State();
  state.control = &control;
  control.changeFlags = 0;
  control.blockBegin = 0;
  control.blockEnd = 0;
  state.pos.fill(0);
  state.previousColumn = {1, 1};
  state.cursorRow = 1;
  state.hOffset = 0;
  state.lineNumber = 1;
  state.lineNumberKnown = false;
  ForgetShownWindow();
  state.gapStart = control.textLength;
  state.gapLength = static_cast<uint32_t>(control.capacity) + 2u - control.textLength;
}

int EditText(EditorControl& control, std::string_view keys) {
  EditorState& state = State();
  state.control = &control;
  // The queue: the given keys (zeros of extended keys included), taken before the keyboard.
  const std::size_t n = keys.size() < pendingKeyBytes - 1 ? keys.size() : pendingKeyBytes - 1;
  if (n > 0) std::memcpy(control.pendingKeys, keys.data(), n);
  control.pendingKeys[n] = 0;
  state.pendingHead = 0;
  state.pendingLength = static_cast<uint32_t>(n);
  state.heldScan = false;
  state.waitedForInput = false;
  state.abandon = false;
  state.endRun = false;
  state.exitCode = -1;
  state.waitAfterWarning = false;
  state.sequenceShown = false;

  // A window that still shows what the last run left needs no redraw.
  SetupRunWindow();
  const bool stillShown = WindowStillShown();

  // The text gets CR LF after its last byte; the CR counts as text, the LF is a sentinel.
  state.gapStart = control.textLength;
  state.gapLength = static_cast<uint32_t>(control.capacity) + 2u - control.textLength;
  const uint8_t crLf[2] = {'\r', '\n'};
  std::memcpy(control.textStart + control.textLength, crLf, 2);
  control.textLength = static_cast<uint16_t>(control.textLength + 1);
  state.gapStart = control.textLength + 1u;
  state.gapLength = static_cast<uint32_t>(control.capacity) + 2u - state.gapStart;
  state.inRun = true;
  state.pos[posBlockBegin] = control.blockBegin;
  state.pos[posBlockEnd] = control.blockEnd;
  ClampPositions();
  state.lineLoaded = false;
  if (!stillShown) {
    state.lineNumberKnown = false;
    MarkAllRows();
    state.statusDirty = true;
  }
  // Go to the cursor, keeping the window where it was when the line is still in view.
  const uint32_t last = control.textLength - 1u;
  const uint32_t offset = control.cursorOffset > last ? last : control.cursorOffset;
  GoToOffset(offset);
  CommandLoop();

  // End of the run: the line goes back into the text, the window is brought up to date.
  (void)StoreLine();
  // The cursor settles where the next run will put it (a column past the end of its line comes
  // back to the end; a line feed typed into the line has moved what follows to a line of its
  // own; an over-long line that no line end fits into is edited in the part that fits) before
  // the window and the status row are drawn.
  uint32_t inLine = BytesBeforeColumn(state.column);
  if (inLine > state.storedLength) inLine = state.storedLength;
  GoToOffset(state.pos[posLineStart] + inLine);
  inLine = BytesBeforeColumn(state.column);
  if (inLine > state.storedLength) inLine = state.storedLength;
  const uint32_t cursor = state.pos[posLineStart] + inLine;
  const bool endRun = state.endRun;
  state.endRun = true;  // draw everything, waiting keys or not, the status row too
  DrawPending();
  DrawStatus();
  state.endRun = endRun;
  state.lineLoaded = false;
  CloseGap();
  state.inRun = false;
  control.textLength = static_cast<uint16_t>(control.textLength - 1);
  control.textStart[control.textLength] = 0x1A;
  control.cursorOffset = static_cast<uint16_t>(cursor);
  control.blockBegin = state.pos[posBlockBegin];
  control.blockEnd = state.pos[posBlockEnd];
  RememberShownWindow();
  platform::SetCursor(state.left + state.column - state.hOffset, state.top + state.cursorRow + 1);
  // Keys left in the queue are dropped: the queue is empty between edit runs.
  std::memset(control.pendingKeys, 0, pendingKeyBytes);
  state.pendingHead = state.pendingLength = 0;
  return state.exitCode;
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
  const EditorState& state = State();
  if (!state.control || !state.control->settings) return;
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
    if (state.snow) WaitForDisplayTime();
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
