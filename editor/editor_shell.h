// The editor shell: hosts the editor component in the authoring tool. It owns the
// EditorControl, starts the component with its file, loads, saves and switches files, lays the
// editor out (framed with directive help rows, or full screen), keeps the function-key bar and
// turns the keys that leave the editor into actions or command codes for the main loop.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/file_picker.h"
#include "editor/editor.h"

namespace editor {

// The configured colours the shell paints with.
struct ShellColours {
  uint8_t text = 0x02, header = 0x07, block = 0x0C, highlight = 0x1E;  // colours 1 to 4
  uint8_t border = 0x03;                                               // colour 5
  uint8_t commandHelp = 0x74;                                          // colour 10
};

// The entries of exitKeyTable in its order: what EditText returns for each key, and what
// RunEditor returns for the keys it leaves to the main loop.
enum class ExitEntry : uint8_t {
  QuitKey = 0,  // ^K ^Q
  SaveKey = 1,  // ^K ^S
  F1 = 2,
  F2 = 3,
  F3 = 4,
  F4 = 5,
  F5 = 6,
  F6 = 7,
  F7 = 8,
  F8 = 9,
  F9 = 10,
  F10 = 11,
  AltF1 = 12,
  AltF2 = 13,
  AltF3 = 14,
  AltF4 = 15,
  AltF5 = 16,
  AltF6 = 17,
  AltF7 = 18,
  AltF8 = 19,
  AltF9 = 20,
  AltF10 = 21,
  AltA = 22,
  AltB = 23,
  AltC = 24,
  AltD = 25,
  AltE = 26,
  AltF = 27,
  AltG = 28,
  AltH = 29,
  AltI = 30,
  AltJ = 31,
  AltK = 32,
  AltL = 33,
  AltM = 34,
  AltN = 35,
  AltO = 36,
  AltP = 37,
  AltQ = 38,
  AltR = 39,
  AltS = 40,
  AltT = 41,
  AltU = 42,
  AltV = 43,
  AltW = 44,
  AltX = 45,
  AltY = 46,
  AltZ = 47,
  Esc = 48,
};
// The entry as the number EditText and RunEditor return.
constexpr int EntryNumber(ExitEntry entry) {
  return static_cast<int>(entry);
}

// Exit codes of RunEditor besides the entry numbers of exitKeyTable.
constexpr int codeQuit = -1;                                 // ^K ^Q
constexpr int codeEditorEnd = -2;                            // the editor's own ^K ^D
constexpr int entryCount = EntryNumber(ExitEntry::Esc) + 1;  // rows of exitKeyTable

// The shell's one state record.
struct ShellState {
  EditorControl control;             // the component's control record, owned here
  bool started = false;              // StartEditorShell has set the component up
  std::string currentFileName;       // the file being edited, full path
  std::string mainFileName;          // main source for compiling, full path or empty
  std::string loadName;              // remembered by the load prompt
  std::string includeName;           // remembered by the include prompt
  std::string compileErrorText;      // the compiler's last error, shown by F6
  console::RecentFiles recentFiles;  // the files edited, the current one first (Alt-F3 picks one)
  std::string defaultExtension = ".HLS";  // completes names typed without an extension
  int barSelector = 0;                    // 0: first function-key bar, 1: second
  bool windowed = true;  // the framed layout with help rows; false: full screen (F5 switches)
  // The framed layout's editor window, 0-based screen coordinates.
  uint8_t frameLeft = 1, frameTop = 2, frameRight = 78, frameBottom = 19;
  bool compileNeeded = true;  // no compile since the text or the main file changed
  // The text was modified before a compile took the modified mark off: it still needs saving.
  bool changedSinceSave = false;
  ShellColours colours;  // set by the authoring tool from its configuration
};

ShellState& Shell();
// For tests: gives the work block back and restores the start values.
void ResetShell();

// The host's exit keys: ^K ^Q, ^K ^S, F1-F10, Alt-F1 to Alt-F10, Alt-A to Alt-Z, Esc.
extern const std::array<uint8_t, 147> exitKeyTable;

// Sets the component up and loads the start file (NONAME with the default extension when
// startFile is empty), with the messages of a load. Without memory for the work block it shows
// " Not enough memory for text buffer" and ends the program with status 1.
void StartEditorShell(std::string_view startFile);

// Sets the editor window for the layout: framed draws the frame (style, no clearing, colour 5,
// headed by title) and makes its interior the text window; full screen uses rows 2 to 24.
void SetEditorWindow(bool framed, uint8_t frameStyle, std::string_view title);

// One edit call of the main loop: runs the editor (first with keys) and handles the exit keys
// it can; returns codeQuit for ^K ^Q, codeEditorEnd for ^K ^D, or the EntryNumber of the exit
// key it leaves to the main loop: F1, F5, Alt-F1, Alt-F2 (a cancelled Save as), Alt-F4 to
// Alt-F10 and Alt-A to Alt-Z.
int RunEditor(std::string_view keys, std::string_view title);

// Loads another file in place of the current one (asking to save a modified text first); falls
// back to the previous file when the new one cannot be loaded.
void LoadOtherFile(std::string_view name);

// The F7 window: directories, file names, text size and capacity; waits for a key.
void ShowInformationWindow();

// Asks whether to save a modified text before quitting: -1 to quit, 0 to stay.
int QuitCheck();

// The two function-key bars.
extern const std::array<std::string_view, 2> functionKeyBars;

}  // namespace editor
