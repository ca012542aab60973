// The platform core: video memory, cursor, BIOS bytes, memory accounting, program start and
// end, and the keyboard, clock and speaker forwarded to the front end chosen at start.
#include "platform/platform.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

#include "platform/codepage.h"
#include "platform/frontend.h"
#include "platform/host_names.h"
#include "platform/internal.h"
#include "platform/script.h"

namespace platform {
namespace {

// Keeps one process-wide state, holding video memory, the cursor, the BIOS bytes and the front end
// in use. Drawing changes the video array; the user sees it when Present hands an image of it to
// the front end, which the reads and waits do first. StartPlatform, StartScript or StartOffscreen
// chooses the front end, and Front() falls back to an empty script when none was chosen. Ending
// runs through ExitProgram or the exit handler, whichever comes first, with one flag keeping the
// other from repeating it. Messages held while the terminal owns the screen are written after the
// front end has shut down.
constexpr uint32_t conventionalMemory = 640 * 1024;
constexpr uint8_t equipmentColour = 0x20;  // bits 4-5 = 10: 80-column colour adapter
constexpr uint8_t equipmentMono = 0x30;    // bits 4-5 = 11: monochrome adapter

struct PlatformState {
  std::array<uint8_t, videoBytes> video{};
  int cursorColumn = 1;
  int cursorRow = 1;
  uint8_t cursorStart = 6;
  uint8_t cursorEnd = 7;
  uint8_t videoMode = 3;
  uint8_t equipment = equipmentColour;
  uint8_t displayStatus = 0;

  std::unique_ptr<Frontend> frontend;
  // Does not own the object. It is null under the terminal, and must change together with
  // frontend, because replacing frontend destroys what this points to.
  ScriptFrontend* script = nullptr;  // the same object when the script front end is in use
  bool holdOutput = false;           // the terminal owns the screen: hold stdout/stderr text
  std::string heldOutput;
  std::string heldError;
  // When empty, EmitScreenDump collects dumps in the list below instead of appending them to a
  // file.
  std::string dumpFile;  // CORVIL_SCREEN
  std::vector<std::string> dumps;

  // True while peeked holds the key that the last successful key-waiting test saw. Reads, paste
  // taking, idle waits and flushes clear it, or PeekKey could return a key that is already gone.
  bool peekValid = false;
  KeyCode peeked;

  uint32_t memoryLimit = conventionalMemory;
  // Pure accounting: claiming and releasing move this number and allocate nothing.
  uint32_t memoryClaimed = 0;
  bool exiting = false;
  bool endRegistered = false;
  bool keepScreen = false;  // the final screen stays on the terminal after the program
};

PlatformState state;

// A cell is two bytes, the character at the even offset and its attribute at the odd one.
void ClearVideo() {
  for (std::size_t i = 0; i < state.video.size(); i += 2) {
    state.video[i] = ' ';
    state.video[i + 1] = 0x07;
  }
}

// Video memory, cursor and BIOS bytes as at power-on for the chosen display.
void ResetDisplay(bool monochrome) {
  ClearVideo();
  state.cursorColumn = 1;
  state.cursorRow = 1;
  state.videoMode = monochrome ? 7 : 3;
  state.equipment = monochrome ? equipmentMono : equipmentColour;
  // SetVideoMode picks the same cursor pairs, 11 and 12 for monochrome and 6 and 7 otherwise, so a
  // change here belongs there too.
  state.cursorStart = monochrome ? 11 : 6;
  state.cursorEnd = monochrome ? 12 : 7;
  state.displayStatus = 0;
  state.peekValid = false;
}

// Called by operator new when an allocation fails. OutOfMemory does not return, so new neither
// retries nor throws.
void NewHandler() {
  OutOfMemory();
}

void WriteAll(std::FILE* stream, std::string_view text) {
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// Writes all held standard output before the held standard error, so the order between the two
// streams is not kept. Clearing both lets a later release write just what was added since.
void ReleaseHeldOutput() {
  WriteAll(stdout, state.heldOutput);
  WriteAll(stderr, state.heldError);
  state.heldOutput.clear();
  state.heldError.clear();
}

void UseScript(ScriptSettings settings, const std::string& dumpFile) {
  // Read before settings is moved into the front end, because its contents cannot be relied on
  // afterwards.
  const bool monochrome = settings.monochrome;
  auto script = std::make_unique<ScriptFrontend>(std::move(settings));
  state.script = script.get();
  state.frontend = std::move(script);
  state.holdOutput = false;
  state.dumpFile = dumpFile;
  state.dumps.clear();
  // The limit and the claims start afresh, so a limit lowered under an earlier script does not
  // carry over.
  state.memoryLimit = conventionalMemory;
  state.memoryClaimed = 0;
  ResetDisplay(monochrome);
  ResetDevices();
  std::set_new_handler(NewHandler);
}

// Calls made before any start get an empty test script, so that nothing dereferences null.
Frontend& Front() {
  if (!state.frontend) {
    ScriptSettings settings;
    // With no keys to give, reads return Esc instead of ending the program.
    settings.atEnd = ScriptEnd::ReturnEsc;
    UseScript(std::move(settings), {});
  }
  return *state.frontend;
}

ScreenImage CurrentImage() {
  ScreenImage image;
  // Points at the live video array, not a snapshot, so later drawing shows through an image that
  // is kept.
  image.cells = state.video.data();
  image.cursorColumn = state.cursorColumn;
  image.cursorRow = state.cursorRow;
  image.cursorStart = state.cursorStart;
  image.cursorEnd = state.cursorEnd;
  return image;
}

void Present() {
  Front().Present(CurrentImage());
}

// Hands the front end the final screen when the program asked to leave it behind.
void OfferFinalScreen() {
  // Has to run before Shutdown. It tests frontend directly, since going through Front() would
  // start a script front end just to end it.
  if (state.frontend && state.keepScreen) state.frontend->KeepScreen(CurrentImage());
}

bool ReadWholeFile(const char* path, std::string& text) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  // fread returns 0 at the end of the file and on an error alike; ferror tells them apart. After a
  // failure text may hold part of the file.
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

// A program that returns from main instead of calling ExitProgram still gets its final dump,
// its terminal back and its held output.
void EndAtExit() {
  // ExitProgram sets the flag before std::exit, which then runs this handler, so the shutdown is
  // not done twice.
  if (state.exiting) return;
  state.exiting = true;
  CloseAllFiles();
  OfferFinalScreen();
  if (state.frontend) state.frontend->Shutdown(0);
  state.holdOutput = false;
  ReleaseHeldOutput();
}

// Packs the program's function and its context into the single pointer that the front end hands
// back to RunIdle.
struct IdleCall {
  IdleFunction idle = nullptr;
  void* context = nullptr;
};

// The program's idle work, then the screen is shown as it left it.
void RunIdle(void* call) {
  const auto* idleCall = static_cast<const IdleCall*>(call);
  if (idleCall->idle != nullptr) idleCall->idle(idleCall->context);
  Present();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start and end

StartResult StartPlatform() {
  std::set_new_handler(NewHandler);
  // Registered before the terminal front end starts, so it runs after the terminal's own
  // exit handlers have restored the screen.
  if (!state.endRegistered) state.endRegistered = std::atexit(EndAtExit) == 0;
  std::string keys, keyFile;
  const bool scriptGiven = FindEnvironment("CORVIL_KEYS", keys);
  const bool fileGiven = FindEnvironment("CORVIL_KEYFILE", keyFile);
  if (!scriptGiven && !fileGiven) {
    std::string error;
    Frontend* terminal = MakeTerminalFrontend(error);
    // A failed terminal start returns before the front end or the display is touched.
    if (terminal == nullptr) {
      // "PROGRAM: cannot open the terminal: WHY", named as the program was started.
      WriteAll(stderr, std::string(program_invocation_short_name) + ": " + error + "\n");
      return StartResult::NoTerminal;
    }
    state.frontend.reset(terminal);
    state.script = nullptr;
    ResetDisplay(terminal->Monochrome());
    ResetDevices();
    // From here messages are held; the error above had to go straight to standard error.
    state.holdOutput = true;
    return StartResult::Ok;
  }
  std::string text;
  std::string where;
  // CORVIL_KEYS wins when both variables are set, and the key file is then not read.
  if (scriptGiven) {
    text = keys;
  } else {
    where = keyFile + ": ";
    if (!ReadWholeFile(keyFile.c_str(), text)) {
      WriteAll(stderr, "key script: cannot read CORVIL_KEYFILE \"" + keyFile + "\"\n");
      return StartResult::BadKeyScript;
    }
  }
  ScriptSettings settings;
  std::string error;
  if (!ParseKeyScript(text, settings.script, error)) {
    WriteAll(stderr, where + error + "\n");
    return StartResult::BadKeyScript;
  }
  // An empty CORVIL_TIME counts as unset and keeps the default start time.
  if (const std::string time = GetEnvironment("CORVIL_TIME"); !time.empty()) {
    if (!ParseTimeOfDay(time, settings.startTime)) {
      WriteAll(stderr, "CORVIL_TIME: expected HH:MM:SS, not \"" + std::string(time) + "\"\n");
      return StartResult::BadKeyScript;
    }
  }
  // Any text that is not empty selects monochrome, "0" included.
  settings.monochrome = !GetEnvironment("CORVIL_MONO").empty();
  settings.atEnd = ScriptEnd::ExitProgram;
  UseScript(std::move(settings), GetEnvironment("CORVIL_SCREEN"));
  return StartResult::Ok;
}

bool StartScript(std::string_view keys, ScriptEnd atEnd, std::string& error, bool monochrome,
                 std::string_view timeOfDay) {
  ScriptSettings settings;
  // Keys and time are both checked before UseScript, so a bad argument leaves the current front
  // end and screen as they were.
  if (!ParseKeyScript(keys, settings.script, error)) return false;
  if (!timeOfDay.empty() && !ParseTimeOfDay(timeOfDay, settings.startTime)) {
    error = "time of day: expected HH:MM:SS, not \"" + std::string(timeOfDay) + "\"";
    return false;
  }
  settings.atEnd = atEnd;
  settings.monochrome = monochrome;
  UseScript(std::move(settings), GetEnvironment("CORVIL_SCREEN"));
  return true;
}

void StartOffscreen() {
  ScriptSettings settings;
  settings.atEnd = ScriptEnd::ReturnEsc;
  // The empty dump name keeps CORVIL_SCREEN out of it: a dump would go to the list in memory.
  UseScript(std::move(settings), "");
}

bool InputEnded() {
  return Front().InputEnded();
}

std::vector<std::string> TakeScriptDumps() {
  std::vector<std::string> dumps;
  dumps.swap(state.dumps);
  return dumps;
}

void RecordShownScreens(bool on) {
  if (state.script != nullptr) state.script->RecordShows(on);
}

std::vector<std::string> TakeShownScreens() {
  return state.script != nullptr ? state.script->TakeShows() : std::vector<std::string>{};
}

void EmitScreenDump() {
  std::string dump = FormatScreenDump();
  if (state.dumpFile.empty()) {
    state.dumps.push_back(std::move(dump));
    return;
  }
  // Append mode lets several dumps of one run follow one another in the file.
  std::FILE* file = std::fopen(state.dumpFile.c_str(), "ab");
  if (file == nullptr) {
    WriteAll(stderr, "cannot write screen dump to \"" + state.dumpFile + "\"\n");
    return;
  }
  std::fwrite(dump.data(), 1, dump.size(), file);
  std::fclose(file);
}

std::string FormatScreenDump() {
  std::string out;
  // Room for three UTF-8 bytes per glyph, 160 hex digits and a line feed per row, and the two
  // marker lines: 6025 + 4025 + 6 = 10056 bytes.
  out.reserve(screenRows * (screenColumns * 3 + 1) + screenRows * 161 + 6);
  for (int row = 0; row < screenRows; ++row) {
    for (int column = 0; column < screenColumns; ++column) {
      AppendGlyphUtf8(state.video[static_cast<std::size_t>(row * 160 + column * 2)], out);
    }
    out.push_back('\n');
  }
  out += "--\n";
  constexpr char hex[] = "0123456789ABCDEF";
  for (int row = 0; row < screenRows; ++row) {
    for (int column = 0; column < screenColumns; ++column) {
      const uint8_t attr = state.video[static_cast<std::size_t>(row * 160 + column * 2 + 1)];
      // High half first: attribute 0x1F becomes "1F".
      out.push_back(hex[attr >> 4]);
      out.push_back(hex[attr & 0x0F]);
    }
    out.push_back('\n');
  }
  out += "==\n";
  return out;
}

void ExitProgram(int code) {
  if (state.exiting) std::_Exit(code);  // an exit from inside the shutdown itself
  state.exiting = true;
  CloseAllFiles();
  OfferFinalScreen();
  if (state.frontend) state.frontend->Shutdown(code);
  state.holdOutput = false;
  ReleaseHeldOutput();
  // Flushes every open output stream before the exit handlers run.
  std::fflush(nullptr);
  std::exit(code);
}

void KeepScreenAtExit(bool keep) {
  state.keepScreen = keep;
}

// Every message leaves in its shown form, so no byte of a name in it acts on the terminal.
void WriteStandardOutput(std::string_view text) {
  const std::string shown = ShownText(text);
  if (state.holdOutput) {
    // Held text is already in its shown form, so ReleaseHeldOutput writes it unchanged.
    state.heldOutput += shown;
  } else {
    WriteAll(stdout, shown);
  }
}

void WriteStandardError(std::string_view text) {
  const std::string shown = ShownText(text);
  if (state.holdOutput) {
    state.heldError += shown;
  } else {
    WriteAll(stderr, shown);
  }
}

bool WriteStandardOutputBytes(std::string_view bytes) {
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
  // The flush comes first in the condition so that it runs even after a short write.
  return std::fflush(stdout) == 0 && written;
}

bool StandardOutputIsTerminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

void SuspendFrontend() {
  Present();
  Front().SuspendForChild();
  // Released once the terminal is given up, so the text appears before the child's. holdOutput
  // stays set, so messages written meanwhile are held again.
  ReleaseHeldOutput();
}

void ResumeFrontend() {
  Front().ResumeAfterChild();
}

bool TerminalOwnsScreen() {
  return state.holdOutput;
}

// ---------------------------------------------------------------------------------------------
// Video

uint8_t* VideoMemory() {
  return state.video.data();
}

void SetCursor(int column, int row) {
  // Stored unclamped, because a row beyond 25 is how a caller hides the cursor.
  state.cursorColumn = column;
  state.cursorRow = row;
}

void GetCursor(int& column, int& row) {
  column = state.cursorColumn;
  row = state.cursorRow;
}

uint8_t VideoModeByte() {
  // Starts the fallback front end if there is none, so that the byte is read after the display
  // reset has set it.
  Front();
  return state.videoMode;
}

uint8_t EquipmentByte() {
  Front();
  return state.equipment;
}

void SetVideoMode(uint8_t mode) {
  state.videoMode = mode;
  ClearVideo();
  state.cursorColumn = 1;
  state.cursorRow = 1;
  state.cursorStart = mode == 7 ? 11 : 6;
  state.cursorEnd = mode == 7 ? 12 : 7;
}

void ScrollWindow(int x1, int y1, int x2, int y2, int lines, uint8_t attr) {
  // The rectangle is clipped to the screen, and one that is empty after that changes nothing.
  x1 = std::max(x1, 1);
  y1 = std::max(y1, 1);
  x2 = std::min(x2, screenColumns);
  y2 = std::min(y2, screenRows);
  if (x1 > x2 || y1 > y2) return;
  const int height = y2 - y1 + 1;
  const int count = lines < 0 ? -lines : lines;
  // Rows 5 to 10 have height 6, so 6 or more lines in either direction leave nothing to keep and
  // the rectangle is blanked.
  const bool clear = lines == 0 || count >= height;
  auto cell = [](int column, int row) {
    return static_cast<std::size_t>((row - 1) * 160 + (column - 1) * 2);
  };
  auto copyRow = [&](int from, int to) {
    for (int column = x1; column <= x2; ++column) {
      state.video[cell(column, to)] = state.video[cell(column, from)];
      state.video[cell(column, to) + 1] = state.video[cell(column, from) + 1];
    }
  };
  auto blankRow = [&](int row) {
    for (int column = x1; column <= x2; ++column) {
      state.video[cell(column, row)] = ' ';
      state.video[cell(column, row) + 1] = attr;
    }
  };
  if (clear) {
    for (int row = y1; row <= y2; ++row) blankRow(row);
  } else if (lines > 0) {
    for (int row = y1; row <= y2 - count; ++row) copyRow(row + count, row);
    for (int row = y2 - count + 1; row <= y2; ++row) blankRow(row);
  } else {
    // Scrolling down needs the opposite order. For rows 5 to 10 and lines -2: 8 to 10, 7 to 9, 6
    // to 8, 5 to 7, then 5 and 6 are blanked.
    for (int row = y2; row >= y1 + count; --row) copyRow(row - count, row);
    for (int row = y1; row < y1 + count; ++row) blankRow(row);
  }
  // A full clear is reported as 0 even when lines was larger than the rectangle.
  Front().NoteScroll(x1, y1, x2, y2, clear ? 0 : lines);
}

uint8_t DisplayStatus() {
  // Alternates between retrace and display time, so that any retrace wait ends at once.
  state.displayStatus ^= 0x09;
  return state.displayStatus;
}

// ---------------------------------------------------------------------------------------------
// Keyboard

namespace {

// The waiting key, after the mouse events in front of it are dropped: code that reads keys
// never sees one.
bool WaitingKey(KeyCode& key) {
  // Waiting leaves the event in the queue, so a mouse event has to be read away before the next
  // one can be seen.
  while (Front().Waiting(key)) {
    if (key.mouse == MouseAction::None) return true;
    (void)Front().Read(key);
  }
  return false;
}

}  // namespace

KeyCode ReadKey() {
  Present();
  state.peekValid = false;
  KeyCode key;
  do {
    // A failed read means the input is used up, and the program ends with status 3.
    if (!Front().Read(key)) ExitProgram(3);
  } while (key.mouse != MouseAction::None);
  return key;
}

KeyCode ReadKeyOrMouse() {
  Present();
  state.peekValid = false;
  KeyCode key;
  Front().ReportMouse(true);
  const bool read = Front().Read(key);
  // Switched off before the result is tested, so that mouse reporting is off on the exit path too.
  Front().ReportMouse(false);
  if (!read) ExitProgram(3);
  return key;
}

bool KeyWaiting() {
  Present();
  return KeyWaitingWhileDrawing();
}

bool KeyWaitingWhileDrawing() {
  KeyCode key;
  if (!WaitingKey(key)) return false;
  // Kept so that PeekKey gives the very key this test found, without asking the front end again.
  state.peeked = key;
  state.peekValid = true;
  return true;
}

KeyCode PeekKey() {
  if (state.peekValid) return state.peeked;
  KeyCode key;
  if (WaitingKey(key)) return key;
  return KeyCode{};
}

bool PasteWaiting() {
  Present();
  // A null pointer asks whether a paste is next; TakePaste passes a string to receive it.
  return Front().Paste(nullptr);
}

bool TakePaste(std::string& text) {
  Present();
  state.peekValid = false;
  return Front().Paste(&text);
}

bool IdleWait(int32_t timeoutMs, IdleFunction idle, void* context) {
  Present();
  // Lives on this stack frame, so the front end may use it only until Idle returns.
  IdleCall call{idle, context};
  state.peekValid = false;
  return Front().Idle(timeoutMs, RunIdle, &call);
}

void FlushKeyboard() {
  Present();  // what the program just drew is on the screen before the keys are dropped
  state.peekValid = false;
  Front().Flush();
}

uint8_t ShiftFlags() {
  return Front().ShiftFlags();
}

// ---------------------------------------------------------------------------------------------
// Clock and speaker

bool Pause(uint32_t ms) {
  Present();
  state.peekValid = false;
  // The true lets a waiting key end the sleep; Delay passes false.
  return Front().Sleep(ms, true);
}

void Delay(uint32_t ms) {
  Present();
  (void)Front().Sleep(ms, false);
}

uint64_t Milliseconds() {
  return Front().Milliseconds();
}

TimeOfDay CurrentTime() {
  return Front().Time();
}

// The bell has no pitch or length, so both arguments are ignored.
void Beep(uint16_t, uint16_t) {
  Front().Bell();
}

// ---------------------------------------------------------------------------------------------
// Environment and memory

bool FindEnvironment(std::string_view name, std::string& value) {
  // The copy supplies the terminating zero that getenv needs and a string_view may lack.
  const char* found = std::getenv(std::string(name).c_str());
  value = found != nullptr ? found : "";
  return found != nullptr;
}

std::string GetEnvironment(std::string_view name) {
  std::string value;
  (void)FindEnvironment(name, value);
  return value;
}

uint32_t FreeMemory() {
  // A limit set below what is already claimed gives 0 instead of wrapping: 300000 claimed under a
  // limit of 200000 leaves 0.
  return state.memoryClaimed >= state.memoryLimit ? 0 : state.memoryLimit - state.memoryClaimed;
}

void SetMemoryLimit(uint32_t bytes) {
  state.memoryLimit = bytes;
}

bool ClaimMemory(uint32_t bytes) {
  // Comparing with the free amount avoids a sum of claimed and bytes that could overflow.
  if (bytes > FreeMemory()) return false;
  state.memoryClaimed += bytes;
  return true;
}

void ReleaseMemory(uint32_t bytes) {
  // Releasing more than is claimed stops at 0: 150 from 100 gives 0, not a huge unsigned number.
  state.memoryClaimed = bytes > state.memoryClaimed ? 0 : state.memoryClaimed - bytes;
}

void OutOfMemory() {
  // Under the terminal this message is held, and ExitProgram writes it once the screen is
  // restored.
  WriteStandardError("Out of memory\n");
  ExitProgram(1);
}

}  // namespace platform
